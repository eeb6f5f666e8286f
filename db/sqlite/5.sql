-- Version 5: the agency's own details, which every brochure carries on its pages: at most one
-- row, shared by every desk that uses the database. The logo is kept as its picture's bytes.
CREATE TABLE AGENCY (
  AGENCY_ID INTEGER PRIMARY KEY CHECK (AGENCY_ID = 1),
  NAME      TEXT CHECK (length(NAME) <= 60),
  ADDRESS   TEXT CHECK (length(ADDRESS) <= 120),
  PHONE     TEXT CHECK (length(PHONE) <= 30),
  EMAIL     TEXT CHECK (length(EMAIL) <= 80),
  WEB       TEXT CHECK (length(WEB) <= 80),
  LOGO      BLOB CHECK (length(LOGO) <= 2097152)
) STRICT;

PRAGMA user_version = 5;
