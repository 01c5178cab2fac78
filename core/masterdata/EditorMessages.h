#pragma once

#include <QString>

/// The messages that the list editors and the product window write into their message line.
namespace EditorMessages {

inline QString nameMissing()
{
    return QStringLiteral("提示: 请填写名称！");
}
inline QString priceMissing()
{
    return QStringLiteral("提示: 请填写单价！");
}
/// A price text that is not a number.
inline QString priceNotNumber(const QString& price)
{
    return QStringLiteral("提示: 单价“%1”不是数字，请只填写数字，如 12.50！").arg(price);
}
/// A key the price box does not take.
inline QString priceKeyRefused(QChar typed)
{
    return QStringLiteral("提示: 单价只能填写数字、一个小数点和开头的负号，“%1”未输入！").arg(typed);
}
/// Followed by the trimmed name as typed.
inline QString nameExists(const QString& name)
{
    return QStringLiteral("提示: 名称已存在: ") + name;
}
inline QString added()
{
    return QStringLiteral("提示: 增加成功！");
}
inline QString addFailed()
{
    return QStringLiteral("提示: 增加失败！");
}
inline QString updated()
{
    return QStringLiteral("提示: 修改成功！");
}
inline QString updateFailed()
{
    return QStringLiteral("提示: 修改失败！");
}
inline QString deleted()
{
    return QStringLiteral("提示: 删除成功！");
}
inline QString deleteFailed()
{
    return QStringLiteral("提示: 删除失败！");
}

} // namespace EditorMessages
