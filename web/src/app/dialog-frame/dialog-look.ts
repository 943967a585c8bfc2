// Class lists that several dialogs share, whole so that the stylesheet generator finds them here.

export const DIALOG_TITLE = 'mb-4 text-center text-2xl font-bold text-white';

const BUTTON = 'cursor-pointer rounded-md px-4 py-2 transition-colors duration-150';
// The row stays at the foot of a panel whose content scrolls. A cover in the panel's colour
// over its margin and the panel's padding hides scrolled content around the buttons and takes the
// clicks there; where nothing scrolls it lies on empty panel. The frame keeps what it scrolls
// into view clear of row and cover (5.5rem: the row's 2.5rem, its margin and the padding).
export const BUTTON_ROW =
  'sticky bottom-0 z-0 mt-6 flex justify-end gap-4 before:absolute before:-inset-6 before:-z-10 before:bg-[#111714]';
export const CANCEL_BUTTON = `${BUTTON} bg-gray-700 hover:bg-gray-800`;
export const SUBMIT_BUTTON = `${BUTTON} bg-green-700 enabled:hover:bg-green-800 disabled:cursor-not-allowed disabled:bg-gray-500`;
export const CONFIRM_BUTTON = `${BUTTON} bg-red-600 hover:bg-red-700`;

export const FIELD_LABEL = 'mb-2 block text-sm font-medium text-gray-300';
export const TEXT_FIELD =
  'w-full rounded-lg border border-zinc-600 bg-zinc-700 p-2.5 text-sm text-white focus:border-green-500 focus:outline-none';

/** The look of a dialog with a form: its title, labels, text fields and the closing buttons. */
export const FORM_LOOK = {
  title: DIALOG_TITLE,
  label: FIELD_LABEL,
  field: TEXT_FIELD,
  row: BUTTON_ROW,
  cancel: CANCEL_BUTTON,
  submit: SUBMIT_BUTTON,
} as const;
