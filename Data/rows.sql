-- The rows delivered with a new database.
INSERT INTO tb_PrintSetting (id, Logo, ReceiptTitle, RightRemark, BottomRemark) VALUES
    (1, '', '澄 川 软 件', '①存根(白)  ②客户(红)  ③财务(黄)',
     '澄川软件欢迎您再次光临！ ' || char(13, 10) || '(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)');
INSERT INTO tb_Setting (Item, Content) VALUES ('DirectLogin', '0');
-- The delivered administrator signs in with an empty password; the first sign-in replaces it by a hash.
INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES ('admin', '管理员', '', '管理员', '有效');
INSERT INTO tb_ProductUnit (Name) VALUES ('个'), ('件'), ('台'), ('套');
INSERT INTO tb_PayType (Name) VALUES ('现金'), ('转账'), ('微信'), ('支付宝');
