#pragma once
// What the file tools read through the layers above them: pictures
// compacted for the model, and a PDF's first page and text.

namespace zerezi::galeria {

// Sets the executor's image, PDF page and document hooks; all run on a worker.
void instalarLeitoresDasFerramentas();

} // namespace zerezi::galeria
