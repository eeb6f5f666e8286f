-- The stored queries of a desk's file and the trigger that makes "ESTATE AND CUSTOMER QUERY"
-- writable, as the current version has them. The program drops the views named here before the
-- steps of a creation or an upgrade and makes them anew after them, so that a step may change
-- the tables under them and a view listing every column of a table lists a new one too; a view
-- no longer made here is dropped by the step that ends it.
-- The estate-and-customer query reads the estates in the order of their key and finds each
-- one's customers through the link's index (CROSS JOIN keeps that order of the tables).

CREATE VIEW "KIRALIK EMLAK QUERY" AS
  SELECT * FROM EMLAK WHERE EMLAKTIPI = 'For Rent' ORDER BY EMLAK_ID;

CREATE VIEW "SATILIK EMLAK QUERY" AS
  SELECT * FROM EMLAK WHERE EMLAKTIPI = 'For Sale' ORDER BY EMLAK_ID;

CREATE VIEW "ESTATE AND CUSTOMER QUERY" AS
  SELECT E.EMLAK_ID, E.EMLAKTIPI, E.ADRES AS EMLAK_ADRES, E.IL, E.ILCE, E.FIYATI,
         E.PARABIRIMI, E.ACIKLAMA, M.MUSTERI_ID, M.ISIM, M.SOYAD,
         M.ADRES AS MUSTERI_ADRES, M.ADRES2, M.TELEFON1, M.TELEFON2
    FROM EMLAK E
    CROSS JOIN MUSTERI_EMLAK L ON L.EMLAK_ID = E.EMLAK_ID
    CROSS JOIN MUSTERI M ON M.MUSTERI_ID = L.MUSTERI_ID
   ORDER BY E.EMLAK_ID;

CREATE VIEW SORTBYPRICE AS
  SELECT * FROM EMLAK ORDER BY FIYATI ASC, EMLAK_ID ASC;

-- A save through the estate-and-customer query writes each writable column back
-- into its own table: the estate's columns into EMLAK, the customer's into MUSTERI.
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
