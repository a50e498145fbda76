package skin;

/** Forgiving access to XML. **/
class Documents {
    /** The document element, or null when `source` is not XML. **/
    public static function root(source:String):Null<Xml> {
        return try Xml.parse(source).firstElement() catch (_:Dynamic) null;
    }

    public static function text(element:Xml):String {
        return [for (node in element) if (node.nodeType == PCData || node.nodeType == CData) node.nodeValue].join("");
    }

    /** The text of the first child of that name; empty when there is none. **/
    public static function childText(parent:Xml, name:String):String {
        final children = parent.elementsNamed(name);
        return children.hasNext() ? text(children.next()) : "";
    }
}
