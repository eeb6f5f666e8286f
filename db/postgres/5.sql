-- Version 5: the agency's own details, which every brochure carries on its pages: at most one
-- row, shared by every desk that uses the database. The logo is kept as its picture's bytes.
CREATE TABLE AGENCY (
  AGENCY_ID BIGINT PRIMARY KEY CONSTRAINT "AGENCY_ID = 1" CHECK (AGENCY_ID = 1),
  NAME      TEXT CONSTRAINT "length(NAME) <= 60" CHECK (char_length(NAME) <= 60),
  ADDRESS   TEXT CONSTRAINT "length(ADDRESS) <= 120" CHECK (char_length(ADDRESS) <= 120),
  PHONE     TEXT CONSTRAINT "length(PHONE) <= 30" CHECK (char_length(PHONE) <= 30),
  EMAIL     TEXT CONSTRAINT "length(EMAIL) <= 80" CHECK (char_length(EMAIL) <= 80),
  WEB       TEXT CONSTRAINT "length(WEB) <= 80" CHECK (char_length(WEB) <= 80),
  LOGO      BYTEA CONSTRAINT "length(LOGO) <= 2097152" CHECK (octet_length(LOGO) <= 2097152)
);
