/** A named, coloured label that profiles carry by id. */
export interface GlobalTag {
  id: string;
  name: string;
  color: string;
}
