-- Quelmar_Zorvent.db: the tables of the item database. The build tool runs this once on a new, keyed file.
-- Columns stand in the order the program reads them with "select *".

CREATE TABLE FenLei (
  FenLeiID   TEXT NOT NULL PRIMARY KEY,
  MingCheng  TEXT                              -- renaming to an existing name is allowed, so no UNIQUE
);

CREATE TABLE JieGou (
  MuLuID     TEXT NOT NULL PRIMARY KEY,
  PID        TEXT NOT NULL DEFAULT '-1',       -- parent MuLuID, '-1' at the top; no reference because of that
  MuLu       TEXT,                             -- empty right after a node is created
  FenLeiID   TEXT NOT NULL REFERENCES FenLei(FenLeiID) ON DELETE CASCADE,
  BeiZhu     TEXT
);
CREATE INDEX JieGou_FenLeiID ON JieGou(FenLeiID);
CREATE INDEX JieGou_PID ON JieGou(PID);

CREATE TABLE TiMu (
  TiMuID     TEXT NOT NULL PRIMARY KEY,
  MuLuID     TEXT NOT NULL REFERENCES JieGou(MuLuID) ON DELETE CASCADE,
  RiQi       TEXT,                             -- 'yyyy-MM-dd' of the first save
  Level_TiMu INTEGER DEFAULT 0,
  Topic      TEXT,
  Keywords   TEXT,
  NeiRong    TEXT,
  BeiZhu     TEXT
);
CREATE INDEX TiMu_MuLuID ON TiMu(MuLuID);

CREATE TABLE TuPian (
  TuPianID   TEXT NOT NULL PRIMARY KEY,
  TiMuID     TEXT NOT NULL REFERENCES TiMu(TiMuID) ON DELETE CASCADE,
  Pos        INTEGER NOT NULL DEFAULT 0,       -- tab position; gaps allowed
  Pic        BLOB                              -- PNG bytes; last, so reading the other columns skips them
);
CREATE INDEX TuPian_TiMuID_Pos ON TuPian(TiMuID, Pos);

CREATE TABLE JiHua (
  JiHuaID    TEXT NOT NULL PRIMARY KEY,
  MingCheng  TEXT,
  RiQi       TEXT,                             -- 'yyyy-MM-dd'
  IDS        TEXT NOT NULL DEFAULT ''          -- quoted TiMuIDs joined by commas
);

PRAGMA user_version = 1;
