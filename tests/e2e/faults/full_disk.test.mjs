// A full data folder: a small tmpfs, filled.
import { describeFault, fullDisk } from './disk.mjs';

describeFault(fullDisk);
