-- Version 4: the price list ("SORTBYPRICE") reads every estate from one index that holds every
-- column the list shows, in price order, instead of looking each estate up in the table.
DROP INDEX EMLAK_PRICE;
CREATE INDEX EMLAK_PRICE ON EMLAK (FIYATI, EMLAK_ID, EMLAKTIPI, ADRES, IL, ILCE, PARABIRIMI);

PRAGMA user_version = 4;
