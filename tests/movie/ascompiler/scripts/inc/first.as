trace("first");
#include "inc/second.as"
trace("first again");
