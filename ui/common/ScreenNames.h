#pragma once

#include <QString>

/// The entries of the navigation bar, by which the screens are registered and opened, and the
/// captions of the navigation groups. Written once here; every screen, registration and the
/// main window use these.
namespace ScreenNames {

inline const QString kGroupPrint = QStringLiteral("打印收据");
inline const QString kGroupBase = QStringLiteral("基础数据");
inline const QString kGroupStatistics = QStringLiteral("数据统计");
inline const QString kGroupDatabase = QStringLiteral("数  据  库");

inline const QString kPrintReceipt = QStringLiteral("打印收据");
inline const QString kPrintSetting = QStringLiteral("打印设置");
inline const QString kTemplate = QStringLiteral("打印模板");
inline const QString kVerifyReceipt = QStringLiteral("验证收据");

inline const QString kReceiptNumber = QStringLiteral("设置单号");
inline const QString kProduct = QStringLiteral("产品管理");
inline const QString kProductUnit = QStringLiteral("产品单位");
inline const QString kPayUnit = QStringLiteral("交款单位");
inline const QString kPayType = QStringLiteral("收款方式");
inline const QString kAccountant = QStringLiteral("会计");
inline const QString kPayee = QStringLiteral("收款人");
inline const QString kRemark = QStringLiteral("备注");
inline const QString kUser = QStringLiteral("登录用户");

inline const QString kStatReceipt = QStringLiteral("收据统计");
inline const QString kStatSale = QStringLiteral("销量统计");

} // namespace ScreenNames
