-- The receipts database: twelve tables. Text compares without regard to ASCII letter case,
-- date-times are text 'yyyy-MM-dd HH:mm:ss' (so between-filters compare correctly), amounts are REAL.

CREATE TABLE tb_ReceiptMain (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    ReceiptNO     TEXT COLLATE NOCASE,
    ReceiptDate   DATETIME,
    PayUnit       TEXT COLLATE NOCASE,
    PayType       TEXT COLLATE NOCASE,
    Accountant    TEXT COLLATE NOCASE,
    Payee         TEXT COLLATE NOCASE,
    TotalMoney    REAL,
    TotalMoneyBig TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE,
    ReceiptNOKey  TEXT,
    VoidTime      TEXT,
    VoidUser      TEXT COLLATE NOCASE,
    VoidReason    TEXT COLLATE NOCASE
);
-- A void receipt stays stored: VoidTime, VoidUser and VoidReason are set once, never cleared.
-- No two receipts may ever share a number, whatever its letter case, even from two processes:
-- NOCASE folds ASCII letters, ReceiptNOKey holds the number's full Unicode case fold (ÄÖ1 and
-- äö1, ＡＢ1 and ａｂ1 are one number). Rows written without a key are still caught by the first.
CREATE UNIQUE INDEX ux_ReceiptMain_ReceiptNO ON tb_ReceiptMain (ReceiptNO COLLATE NOCASE);
CREATE UNIQUE INDEX ux_ReceiptMain_ReceiptNOKey ON tb_ReceiptMain (ReceiptNOKey);
CREATE INDEX ix_ReceiptMain_ReceiptDate ON tb_ReceiptMain (ReceiptDate);
-- The receipt list sorts by any heading in the database, texts by their exact characters.
CREATE INDEX ix_ReceiptMain_SortReceiptNO ON tb_ReceiptMain (ReceiptNO COLLATE BINARY);
CREATE INDEX ix_ReceiptMain_SortTotalMoney ON tb_ReceiptMain (TotalMoney);
CREATE INDEX ix_ReceiptMain_SortPayUnit ON tb_ReceiptMain (PayUnit COLLATE BINARY);
CREATE INDEX ix_ReceiptMain_SortPayType ON tb_ReceiptMain (PayType COLLATE BINARY);
CREATE INDEX ix_ReceiptMain_SortAccountant ON tb_ReceiptMain (Accountant COLLATE BINARY);
CREATE INDEX ix_ReceiptMain_SortPayee ON tb_ReceiptMain (Payee COLLATE BINARY);
CREATE INDEX ix_ReceiptMain_SortRemark ON tb_ReceiptMain (Remark COLLATE BINARY);

CREATE TABLE tb_ReceiptDetail (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    [index]   INTEGER,
    ReceiptNO TEXT COLLATE NOCASE,
    Product   TEXT COLLATE NOCASE,
    ProUnit   TEXT COLLATE NOCASE,
    Price     REAL,
    Num       REAL,
    SubTotal  REAL,
    Remark    TEXT COLLATE NOCASE,
    Money1    TEXT COLLATE NOCASE,
    Money2    TEXT COLLATE NOCASE,
    Money3    TEXT COLLATE NOCASE,
    Money4    TEXT COLLATE NOCASE,
    Money5    TEXT COLLATE NOCASE,
    Money6    TEXT COLLATE NOCASE,
    Money7    TEXT COLLATE NOCASE,
    Money8    TEXT COLLATE NOCASE,
    Money9    TEXT COLLATE NOCASE
);
CREATE INDEX ix_ReceiptDetail_ReceiptNO ON tb_ReceiptDetail (ReceiptNO);
-- Sales statistics read the lines in product, unit and price order from this index alone,
-- so their group by needs no sorting and no visit to the table.
CREATE INDEX ix_ReceiptDetail_Sale ON tb_ReceiptDetail (Product, ProUnit, Price, ReceiptNO, Num, SubTotal);

CREATE TABLE tb_Product (
    ID     INTEGER PRIMARY KEY AUTOINCREMENT,
    Code   TEXT COLLATE NOCASE,
    Name   TEXT COLLATE NOCASE,
    Unit   TEXT COLLATE NOCASE,
    Price  REAL,
    Remark TEXT COLLATE NOCASE
);

CREATE TABLE tb_ProductUnit (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE);
CREATE TABLE tb_PayUnit     (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE);
CREATE TABLE tb_PayType     (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE);
CREATE TABLE tb_Accountant  (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE);
CREATE TABLE tb_Payee       (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE);
CREATE TABLE tb_Remark      (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE);

CREATE TABLE tb_User (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    UserName TEXT COLLATE NOCASE,
    RealName TEXT COLLATE NOCASE,
    PWD      TEXT,
    Power    TEXT COLLATE NOCASE,
    Status   TEXT COLLATE NOCASE
);

CREATE TABLE tb_Setting (
    Item    TEXT COLLATE NOCASE,
    Content TEXT COLLATE NOCASE
);

CREATE TABLE tb_PrintSetting (
    id           INTEGER PRIMARY KEY,
    Logo         TEXT,
    ReceiptTitle TEXT,
    RightRemark  TEXT,
    BottomRemark TEXT
);

-- The public keys that sign the codes printed on receipts, one per computer that printed one.
-- The private keys stay in a file on each computer and are never stored here.
CREATE TABLE tb_SignKey (
    KeyID      TEXT PRIMARY KEY,
    PublicKey  TEXT NOT NULL,
    Computer   TEXT,
    CreateDate TEXT
);
-- One row per change of a receipt, a user, the numbering or the whole database, written in the
-- transaction of the change and never changed afterwards. RowHash is the SHA-256 of the row's
-- texts and of PrevHash, the RowHash of the row before it: a changed, removed or inserted row
-- breaks the chain. ContentBefore and ContentAfter hold the receipt (or user) as compact text.
CREATE TABLE tb_ChangeLog (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    LogTime       TEXT,
    UserName      TEXT COLLATE NOCASE,
    Computer      TEXT COLLATE NOCASE,
    Operation     TEXT COLLATE NOCASE,
    ReceiptNO     TEXT COLLATE NOCASE,
    ContentBefore TEXT,
    ContentAfter  TEXT,
    PrevHash      TEXT,
    RowHash       TEXT
);
CREATE INDEX ix_ChangeLog_ReceiptNO ON tb_ChangeLog (ReceiptNO);
