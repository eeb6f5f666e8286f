-- Kelvora's database file: the five tables of version 1. Each db/sqlite/N.sql brings a file
-- from version N-1 to N, so that a new file and one written by an older program end up alike;
-- the stored queries (views) and their triggers are made anew after them (db/sqlite/views.sql).
-- Money columns (EMLAK.FIYATI, REPORT.Price) hold exact integer ten-thousandths of the unit.
-- Keys are never reused: a closed estate's picture records keep its key.

PRAGMA user_version = 1;

CREATE TABLE EMLAK (
  EMLAK_ID   INTEGER PRIMARY KEY AUTOINCREMENT,
  EMLAKTIPI  TEXT CHECK (length(EMLAKTIPI) <= 50),
  FIYATI     INTEGER,
  PARABIRIMI TEXT CHECK (length(PARABIRIMI) <= 10),
  ACIKLAMA   TEXT CHECK (length(ACIKLAMA) <= 35),
  ADRES      TEXT CHECK (length(ADRES) <= 35),
  IL         TEXT CHECK (length(IL) <= 15),
  ILCE       TEXT CHECK (length(ILCE) <= 15)
) STRICT;

CREATE TABLE MUSTERI (
  MUSTERI_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ISIM       TEXT CHECK (length(ISIM) <= 15),
  SOYAD      TEXT CHECK (length(SOYAD) <= 15),
  ADRES      TEXT CHECK (length(ADRES) <= 35),
  ADRES2     TEXT CHECK (length(ADRES2) <= 35),
  TELEFON1   TEXT CHECK (length(TELEFON1) <= 15),
  TELEFON2   TEXT CHECK (length(TELEFON2) <= 15)
) STRICT;

CREATE TABLE MUSTERI_EMLAK (
  EMLAK_ID   INTEGER,
  MUSTERI_ID INTEGER
) STRICT;

CREATE TABLE RESIM (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  EMLAK_ID INTEGER,
  RESIM    TEXT CHECK (length(RESIM) <= 255)
) STRICT;

CREATE TABLE REPORT (
  DateRemoved TEXT NOT NULL CHECK (DateRemoved = date(DateRemoved)),
  Address     TEXT CHECK (length(Address) <= 35),
  Type        TEXT CHECK (length(Type) <= 50),
  City        TEXT CHECK (length(City) <= 15),
  State       TEXT CHECK (length(State) <= 15),
  Price       INTEGER
) STRICT;

CREATE INDEX EMLAK_TYPE ON EMLAK (EMLAKTIPI);
CREATE INDEX EMLAK_CITY ON EMLAK (ILCE COLLATE NOCASE);
CREATE INDEX EMLAK_STATE ON EMLAK (IL COLLATE NOCASE);
CREATE INDEX EMLAK_PRICE ON EMLAK (FIYATI, EMLAK_ID);
CREATE INDEX MUSTERI_FIRSTNAME ON MUSTERI (ISIM COLLATE NOCASE);
CREATE INDEX MUSTERI_LASTNAME ON MUSTERI (SOYAD COLLATE NOCASE);
CREATE INDEX MUSTERI_EMLAK_ESTATE ON MUSTERI_EMLAK (EMLAK_ID);
CREATE INDEX MUSTERI_EMLAK_CUSTOMER ON MUSTERI_EMLAK (MUSTERI_ID);
CREATE INDEX RESIM_ESTATE ON RESIM (EMLAK_ID);
CREATE INDEX RESIM_NAME ON RESIM (RESIM);
CREATE INDEX REPORT_DATE ON REPORT (DateRemoved);
