// The style sheet, in cascade order: the embedded face, the kit's layer, then
// the program's tokens, base rules, frame and motion.
import "@fontsource-variable/geist";
import "./kit.css";
import "./tokens.css";
import "./base.css";
import "./frame.css";
import "./motion.css";
