// A read-only data folder: a read-only bind mount, since the tests run as root.
import { describeFault, readOnly } from './disk.mjs';

describeFault(readOnly);
