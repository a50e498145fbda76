package skin;

/** The user's options: one read-only property for each of this skin's rows in parameters.xml. **/
@:build(skin.ParameterTable.build())
class Settings {
    // Publishing replaces this string in the compiled skin by a <config> document. A second literal with the same
    // text would share its place in the constant pool, so the placeholder cannot be recognised by comparing.
    static final CONFIGURATION = "PARAMS_XML_VALUE";

    final definitions = new Map<String, Xml>();
    final values = new Map<String, String>();

    public function new() {
        for (definition in Xml.parse(DEFINITIONS).firstElement().elements()) {
            definitions[definition.nodeName] = definition;
        }
        final configuration = Documents.root(CONFIGURATION);
        if (configuration == null) return;
        for (value in configuration.elements()) values[value.nodeName] = Documents.text(value);
    }

    function text(name:String):String {
        return values.exists(name) ? values[name] : definitions[name].get("default");
    }

    function flag(name:String):Bool {
        return text(name).toLowerCase() == "true";
    }

    function number(name:String):Float {
        final attribute = key -> Std.parseFloat(definitions[name].get(key));
        final value = Std.parseFloat(text(name));
        return Math.isNaN(value) ? attribute("default") : Paint.clamp(value, attribute("min"), attribute("max"));
    }

    function color(name:String):Int {
        final value = Std.parseInt(text(name));
        return value != null ? value : Std.parseInt(definitions[name].get("default"));
    }
}
