#!/usr/bin/env python3
"""Writes the eight standard receipt templates into Data/Template.

Every template is laid out on a table 208 mm wide (the half-sheet receipt) and stretched
across the printable width of its own paper. Run from the repository's root:
    python3 core/report/tools/make_templates.py
"""
import os
from xml.sax.saxutils import escape, quoteattr

FONT = "WenQuanYi Micro Hei"
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "..", "Data", "Template")

# Table columns (from, to) in mm from the left margin, on the 208 mm wide table.
NAME, UNIT, NUM, PRICE, AMOUNT, REMARK = (5, 60), (60, 70), (70, 85), (85, 110), (110, 155), (155, 190)
BOX_HEADINGS = ["百", "十", "万", "千", "百", "十", "元", "角", "分"]


def n(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return s if s != "-0" else "0"


class Layout:
    def __init__(self, width, height, margin):
        self.page = (width, height, margin)
        self.sx = (width - 2 * margin) / 208.0
        self.bands = []
        self.count = 0

    def band(self, kind, name, height, **extra):
        self.bands.append({"type": kind, "name": name, "height": height, "extra": extra, "objects": []})

    def _name(self, prefix):
        self.count += 1
        return f"{prefix}{self.count}"

    def text(self, x, y, w, h, text, size=10, name=None, bold=False, align="left", valign="center",
             frame=None, color=None, rotation=0, fmt=None, underline=False, wrap=True):
        attrs = [("name", name or self._name("Memo")), ("x", n(x * self.sx)), ("y", n(y)),
                 ("width", n(w * self.sx)), ("height", n(h)), ("font", FONT), ("size", n(size))]
        if bold:
            attrs.append(("bold", "true"))
        if underline:
            attrs.append(("underline", "true"))
        if color:
            attrs.append(("color", color))
        if align != "left":
            attrs.append(("align", align))
        if valign != "center":
            attrs.append(("valign", valign))
        if not wrap:
            attrs.append(("wrap", "false"))
        if frame:
            attrs.append(("frame", frame))
            attrs.append(("lineWidth", "0.2"))
        if rotation:
            attrs.append(("rotation", str(rotation)))
        if fmt:
            attrs.append(("format", fmt))
        self.bands[-1]["objects"].append(("text", attrs, text))

    def picture(self, name, x, y, w, h):
        self.bands[-1]["objects"].append(("picture", [("name", name), ("x", n(x * self.sx)), ("y", n(y)),
                                                      ("width", n(w)), ("height", n(h))], ""))

    def line(self, x, y, w, h, width=0.2):
        self.bands[-1]["objects"].append(("line", [("name", self._name("Line")), ("x", n(x * self.sx)), ("y", n(y)),
                                                   ("width", n(w * self.sx)), ("height", n(h)),
                                                   ("lineWidth", n(width))], ""))

    def qrcode(self, name, x, y, side, text):
        """A square code; x, y and side in mm of the page, not stretched with the table."""
        self.bands[-1]["objects"].append(("qrcode", [("name", name), ("x", n(x)), ("y", n(y)), ("width", n(side)),
                                                     ("height", n(side))], text))

    def xml(self):
        w, h, m = self.page
        out = ['<?xml version="1.0" encoding="UTF-8"?>', '<report version="1">',
               f'  <page width="{n(w)}" height="{n(h)}" left="{n(m)}" top="{n(m)}" right="{n(m)}" bottom="{n(m)}"/>']
        for b in self.bands:
            extra = "".join(f" {k}={quoteattr(str(v))}" for k, v in b["extra"].items())
            out.append(f'  <band type="{b["type"]}" name="{b["name"]}" height="{n(b["height"])}"{extra}>')
            for kind, attrs, text in b["objects"]:
                a = " ".join(f"{k}={quoteattr(v)}" for k, v in attrs)
                out.append(f"    <{kind} {a}>{escape(text)}</{kind}>" if text else f"    <{kind} {a}/>")
            out.append("  </band>")
        out.append("</report>")
        return "\n".join(out) + "\n"


def span(col):
    return col[0], col[1] - col[0]


def title_band(L, v, repeat=False):
    """The receipt title, number, paying unit, date and the table heading; v holds the vertical layout.
    With repeat the title opens every page, so that each sheet carries its number and headings."""
    L.band("reportTitle", "ReportTitle1", v["title_h"], **({"repeatOnEveryPage": "true"} if repeat else {}))
    L.picture("PicLogo", 0, 0, v["logo"][0], v["logo"][1])
    L.text(0, 0, 208, v["t_h"], '[frxDsSetting."ReceiptTitle"]', size=v["t_size"], name="MemoTitle", bold=True,
           align="center")
    L.text(50, v["t_h"], 108, v["s_h"], "收 款 收 据", size=v["s_size"], name="MemoCaption", bold=True, align="center")
    L.text(140, v["t_h"], 52, v["s_h"], 'NO.[frxDsMain."ReceiptNO"]', size=v["no_size"], name="MemoReceiptNO",
           bold=True, color="#ff0000", align="right")
    info_y = v["t_h"] + v["s_h"]
    L.text(5, info_y, 115, v["i_h"], '交款单位：[frxDsMain."PayUnit"]', size=v["size"], name="MemoPayUnit")
    L.text(120, info_y, 70, v["i_h"], '[frxDsMain."ReceiptDate"]', size=v["size"], name="MemoDate", align="right",
           fmt="yyyy 年 MM 月 dd 日")
    head_y, head_h = v["head_y"], v["head_h"]
    half = head_h / 2
    for col, caption in ((NAME, "名  称  及  规  格"), (UNIT, "单位"), (NUM, "数量"), (PRICE, "单  价"),
                         (REMARK, "备   注")):
        x, w = span(col)
        L.text(x, head_y, w, head_h, caption, size=v["size"], bold=True, align="center", frame="all")
    x, w = span(AMOUNT)
    L.text(x, head_y, w, half, "金    额", size=v["size"], bold=True, align="center", frame="all")
    for i, caption in enumerate(BOX_HEADINGS):
        L.text(AMOUNT[0] + 5 * i, head_y + half, 5, half, caption, size=v["box_size"], bold=True, align="center",
               frame="all")
    L.text(192.5, head_y, 8, v["remark_h"], '[frxDsSetting."RightRemark"]', size=v["box_size"] + 1,
           name="MemoRightRemark", align="center", rotation=270)


def line_cells(L, row_h, size, with_data):
    def cell(col, field, align="center", fmt=None):
        x, w = span(col)
        L.text(x, 0, w, row_h, f'[frxDsDetail."{field}"]' if with_data else "", size=size, align=align, frame="all",
               fmt=fmt, name=(f"Memo{field}" if with_data else None))

    cell(NAME, "Product")
    cell(UNIT, "ProUnit")
    cell(NUM, "Num")
    cell(PRICE, "Price", align="right", fmt="%2.2n")
    for i in range(9):
        field = f"Money{9 - i}"
        x = AMOUNT[0] + 5 * i
        L.text(x, 0, 5, row_h, f'[frxDsDetail."{field}"]' if with_data else "", size=size, align="center",
               frame="all", name=(f"Memo{field}" if with_data else None))
    cell(REMARK, "Remark")


def footer_band(L, v, keep_together=False):
    L.band("footer", "Footer1", v["footer_h"], **({"keepTogether": "true"} if keep_together else {}))
    r = v["total_h"]
    L.text(5, 0, 130, r, '合计人民币（大写）[frxDsMain."TotalMoneyBig"]', size=v["size"], name="MemoTotalBig",
           frame="left bottom")
    L.text(135, 0, 55, r, '￥[frxDsMain."TotalMoney"]', size=v["size"], name="MemoTotal", bold=True, underline=True,
           align="center", fmt="%2.2n", frame="right bottom")
    y = r + 1
    L.text(5, y, 60, v["i_h"], '付款方式：[frxDsMain."PayType"]', size=v["size"], name="MemoPayType")
    L.text(70, y, 55, v["i_h"], '会计：[frxDsMain."Accountant"]', size=v["size"], name="MemoAccountant")
    L.text(130, y, 60, v["i_h"], '收款人：[frxDsMain."Payee"]', size=v["size"], name="MemoPayee")
    y = v["bottom_y"]
    L.text(5, y, 185, v.get("bottom_h", v["footer_h"] - y), '[frxDsSetting."BottomRemark"]', size=v["box_size"] + 0.5,
           name="MemoBottomRemark", valign="top")


def lined_receipt(width, height, margin, v, rows_per_page):
    L = Layout(width, height, margin)
    # Every page repeats the title, so a continued receipt shows its number and the column headings.
    title_band(L, v, repeat=True)
    extra = {"dataSource": "frxDsDetail"}
    if rows_per_page:
        extra.update(rowsPerPage=str(rows_per_page), fillEmptyRows="true")
    else:
        # Growing rows: a row grows with its text, and the total never starts a page alone.
        extra.update(canGrow="true")
    L.band("masterData", "MasterData1", v["row_h"], **extra)
    line_cells(L, v["row_h"], v["size"], True)
    if rows_per_page:
        L.band("child", "Child1", v["row_h"])
        line_cells(L, v["row_h"], v["size"], False)
    footer_band(L, v, keep_together=not rows_per_page)
    return L


HALF = dict(title_h=35, logo=(40, 10), t_h=9, t_size=18, s_h=7, s_size=14, no_size=11, i_h=7, size=10, box_size=8,
            head_y=25, head_h=10, remark_h=64, row_h=7, footer_h=25, total_h=7, bottom_y=15, bottom_h=9)
THIRD = dict(title_h=26, logo=(32, 8), t_h=7, t_size=15, s_h=6, s_size=12, no_size=10, i_h=5.5, size=9, box_size=7,
             head_y=18, head_h=8, remark_h=56, row_h=6, footer_h=22, total_h=6, bottom_y=13)
A4 = dict(title_h=40, logo=(40, 10), t_h=11, t_size=20, s_h=8, s_size=15, no_size=12, i_h=8, size=10.5, box_size=8,
          head_y=28, head_h=12, remark_h=120, row_h=8, footer_h=32, total_h=8, bottom_y=18)


def without_lines():
    """A third of a continuous form, the receipt's header remark in place of lines."""
    L = Layout(241, 93, 5)
    v = dict(THIRD)
    title_band(L, dict(v, head_y=0, head_h=0))
    # Keep the title, number, paying unit, date and right remark; replace the table heading.
    L.bands[-1]["objects"] = [o for o in L.bands[-1]["objects"]
                              if o[0] == "picture" or dict(o[1]).get("name", "").startswith("Memo") and
                              not dict(o[1])["name"][4:].isdigit()]
    L.bands[-1]["height"] = 66
    for o in L.bands[-1]["objects"]:
        a = dict(o[1])
        if a["name"] == "MemoRightRemark":
            o[1][2] = ("y", "18")
            o[1][4] = ("height", "48")
    y, h = 18, 9
    L.text(5, y, 30, h, "交款事由", size=10, bold=True, align="center", frame="all")
    L.text(35, y, 155, h, '[frxDsMain."Remark"]', size=10, name="MemoRemark", frame="all")
    y += h
    L.text(5, y, 30, h, "合计人民币\n（大写）", size=9, bold=True, align="center", frame="all")
    L.text(35, y, 100, h, '[frxDsMain."TotalMoneyBig"]', size=10, name="MemoTotalBig", frame="all")
    L.text(135, y, 55, h, '￥[frxDsMain."TotalMoney"]', size=10, name="MemoTotal", bold=True, underline=True,
           align="center", fmt="%2.2n", frame="all")
    y += h + 1
    L.text(5, y, 60, 6, '付款方式：[frxDsMain."PayType"]', size=9, name="MemoPayType")
    L.text(70, y, 55, 6, '会计：[frxDsMain."Accountant"]', size=9, name="MemoAccountant")
    L.text(130, y, 60, 6, '收款人：[frxDsMain."Payee"]', size=9, name="MemoPayee")
    y += 7
    L.text(5, y, 185, 66 - y, '[frxDsSetting."BottomRemark"]', size=8, name="MemoBottomRemark", valign="top")
    return L


def with_code(L, side=20):
    """A footer on every page with the receipt's signed code in its bottom right corner, where the
    page's margins keep it clear of everything else, and a line saying what it is for."""
    w, _, m = L.page
    printable = w - 2 * m
    L.band("pageFooter", "PageFooter1", side + 1)
    L.text((printable - side - 62) / L.sx, side - 9, 60 / L.sx, 9, "扫描右侧二维码可验证本收据的真伪\n（收据编号、日期、交款单位、金额）",
           size=7, name="MemoCodeHint", align="right", valign="bottom")
    L.qrcode("QrSignedCode", printable - side, 1, side, '[frxDsMain."SignedCode"]')
    return L


TEMPLATES = {
    "二等分（固定行数）": lambda: lined_receipt(218, 130, 5, HALF, 8),
    "二等分（自适应行数）": lambda: lined_receipt(241, 140, 5, HALF, 0),
    "三等分（固定行数）": lambda: lined_receipt(241, 93, 5, THIRD, 5),
    "三等分（自适应行数）": lambda: lined_receipt(241, 93, 5, THIRD, 0),
    "A4纸张（固定行数）": lambda: lined_receipt(210, 297, 10, A4, 20),
    "A4纸张（自适应行数）": lambda: lined_receipt(210, 297, 10, A4, 0),
    "三等分无明细": without_lines,
    "A4纸张（防伪二维码）": lambda: with_code(lined_receipt(210, 297, 10, A4, 20)),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, make in TEMPLATES.items():
        with open(os.path.join(OUT, name + ".fr3"), "w", encoding="utf-8") as f:
            f.write(make().xml())
        print(name)
