package skin;

#if macro
import haxe.macro.Context;
import haxe.macro.Expr;

/** Turns parameters.xml into the fields of `Settings`, for the skin named by `-D skin`. **/
class ParameterTable {
    static final ATTRIBUTES = ["category", "caption", "type", "min", "max", "selection", "default"];

    public static function build():Array<Field> {
        final parameters = read(Context.definedValue("skin"));
        final definitions = "<PARAMSXML>" + parameters.map(definition).join("") + "</PARAMSXML>";
        final fields = Context.getBuildFields().concat((macro class {
            static final DEFINITIONS = $v{definitions};
        }).fields);
        for (parameter in parameters) {
            for (field in property(parameter)) fields.push(field);
        }
        return fields;
    }

    static function read(skin:String):Array<Xml> {
        final table = Xml.parse(sys.io.File.getContent(Context.resolvePath("parameters.xml"))).firstElement();
        final parameters = [];
        for (category in table.elements()) {
            for (parameter in category.elements()) {
                if (parameter.exists("only") && parameter.get("only") != skin) continue;
                if (parameter.exists(skin)) parameter.set("default", parameter.get(skin));
                parameter.set("category", category.get("name"));
                parameters.push(parameter);
            }
        }
        return parameters;
    }

    static function definition(parameter:Xml):String {
        final attributes = [
            for (name in ATTRIBUTES)
                if (parameter.exists(name)) ' $name="${StringTools.htmlEscape(parameter.get(name), true)}"'
        ];
        return '<${parameter.nodeName}${attributes.join("")}/>';
    }

    static function property(parameter:Xml):Array<Field> {
        final name = parameter.nodeName;
        final getter = "get_" + name;
        final reader = switch parameter.get("type") {
            case "integer": {type: macro:Int, value: macro Std.int(number($v{name}))};
            case "single": {type: macro:Float, value: macro number($v{name})};
            case "bool": {type: macro:Bool, value: macro flag($v{name})};
            case "color": {type: macro:Int, value: macro color($v{name})};
            default: {type: macro:String, value: macro text($v{name})};
        }
        final type = reader.type;
        return (macro class {
            public var $name(get, never):$type;

            inline function $getter():$type return ${reader.value};
        }).fields;
    }
}
#end
