-- Version 3: the estate-and-customer query reads the estates in the order of their key and
-- finds each one's customers through the link's index, so its first rows, and the row after
-- or before a given one, are read without sorting the whole join. Same rows, same columns.

DROP VIEW "ESTATE AND CUSTOMER QUERY";

CREATE VIEW "ESTATE AND CUSTOMER QUERY" AS
  SELECT E.EMLAK_ID, E.EMLAKTIPI, E.ADRES AS EMLAK_ADRES, E.IL, E.ILCE, E.FIYATI,
         E.PARABIRIMI, E.ACIKLAMA, M.MUSTERI_ID, M.ISIM, M.SOYAD,
         M.ADRES AS MUSTERI_ADRES, M.ADRES2, M.TELEFON1, M.TELEFON2
    FROM EMLAK E
    CROSS JOIN MUSTERI_EMLAK L ON L.EMLAK_ID = E.EMLAK_ID
    CROSS JOIN MUSTERI M ON M.MUSTERI_ID = L.MUSTERI_ID
   ORDER BY E.EMLAK_ID;

-- Dropping the view dropped its trigger: a save through the query writes each writable
-- column back into its own table, the estate's into EMLAK, the customer's into MUSTERI.
CREATE TRIGGER "ESTATE AND CUSTOMER QUERY UPDATE"
INSTEAD OF UPDATE ON "ESTATE AND CUSTOMER QUERY"
BEGIN
  UPDATE EMLAK
     SET ADRES = NEW.EMLAK_ADRES, IL = NEW.IL, ILCE = NEW.ILCE,
         FIYATI = NEW.FIYATI, ACIKLAMA = NEW.ACIKLAMA
   WHERE EMLAK_ID = OLD.EMLAK_ID;
  UPDATE MUSTERI
     SET ISIM = NEW.ISIM, SOYAD = NEW.SOYAD, ADRES = NEW.MUSTERI_ADRES,
         ADRES2 = NEW.ADRES2, TELEFON1 = NEW.TELEFON1, TELEFON2 = NEW.TELEFON2
   WHERE MUSTERI_ID = OLD.MUSTERI_ID;
END;

PRAGMA user_version = 3;
