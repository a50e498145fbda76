package skin;

import flash.display.Graphics;

/** All that differs between the skins. **/
interface Look {
    /** False when the video ends where the bar begins. **/
    final barCoversVideo:Bool;

    final tooltipColor:Int;
    final tooltipAlpha:Float;
    final shadesTabText:Bool;

    function drawBar(g:Graphics, width:Float, height:Float):Void;
    function drawButtonFace(g:Graphics, width:Float, height:Float, hot:Bool):Void;

    /** Draws a slider centred on the x axis. `loaded` and `value` run from 0 to 1. **/
    function drawTrack(g:Graphics, width:Float, loaded:Float, value:Float, hot:Bool):Void;

    function drawTab(g:Graphics, width:Float, height:Float, highlighted:Bool):Void;
    function tabTextCss(highlighted:Bool):String;
}
