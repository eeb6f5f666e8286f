-- The stored queries of a server database and the trigger that makes "ESTATE AND CUSTOMER
-- QUERY" writable, as the current version has them. The program drops the views named here
-- before the steps of a creation or an upgrade and makes them anew after them, so that a step
-- may change the tables under them and a view listing every column of a table lists a new one
-- too; a view no longer made here is dropped by the step that ends it. The trigger's function
-- is replaced, not dropped, with the views.

CREATE VIEW "KIRALIK EMLAK QUERY" AS
  SELECT * FROM EMLAK WHERE EMLAKTIPI = 'For Rent' ORDER BY EMLAK_ID;

CREATE VIEW "SATILIK EMLAK QUERY" AS
  SELECT * FROM EMLAK WHERE EMLAKTIPI = 'For Sale' ORDER BY EMLAK_ID;

CREATE VIEW "ESTATE AND CUSTOMER QUERY" AS
  SELECT E.EMLAK_ID, E.EMLAKTIPI, E.ADRES AS EMLAK_ADRES, E.IL, E.ILCE, E.FIYATI,
         E.PARABIRIMI, E.ACIKLAMA, M.MUSTERI_ID, M.ISIM, M.SOYAD,
         M.ADRES AS MUSTERI_ADRES, M.ADRES2, M.TELEFON1, M.TELEFON2
    FROM EMLAK E
    JOIN MUSTERI_EMLAK L ON L.EMLAK_ID = E.EMLAK_ID
    JOIN MUSTERI M ON M.MUSTERI_ID = L.MUSTERI_ID
   ORDER BY E.EMLAK_ID;

CREATE VIEW SORTBYPRICE AS
  SELECT * FROM EMLAK ORDER BY FIYATI ASC NULLS FIRST, EMLAK_ID ASC;

-- A save through the estate-and-customer query writes each writable column back
-- into its own table: the estate's columns into EMLAK, the customer's into MUSTERI.
CREATE OR REPLACE FUNCTION ESTATE_AND_CUSTOMER_QUERY_UPDATE() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE EMLAK
     SET ADRES = NEW.EMLAK_ADRES, IL = NEW.IL, ILCE = NEW.ILCE,
         FIYATI = NEW.FIYATI, ACIKLAMA = NEW.ACIKLAMA
   WHERE EMLAK_ID = OLD.EMLAK_ID;
  UPDATE MUSTERI
     SET ISIM = NEW.ISIM, SOYAD = NEW.SOYAD, ADRES = NEW.MUSTERI_ADRES,
         ADRES2 = NEW.ADRES2, TELEFON1 = NEW.TELEFON1, TELEFON2 = NEW.TELEFON2
   WHERE MUSTERI_ID = OLD.MUSTERI_ID;
  RETURN NEW;
END $$;

CREATE TRIGGER "ESTATE AND CUSTOMER QUERY UPDATE"
  INSTEAD OF UPDATE ON "ESTATE AND CUSTOMER QUERY"
  FOR EACH ROW EXECUTE FUNCTION ESTATE_AND_CUSTOMER_QUERY_UPDATE();
