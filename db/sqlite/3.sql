-- Version 3: the estate-and-customer query reads the estates in the order of their key and
-- finds each one's customers through the link's index (see views.sql), so its first rows, and
-- the row after or before a given one, are read without sorting the whole join. Same rows,
-- same columns; the query is made anew after every step.

PRAGMA user_version = 3;
