#pragma once
// What the file tools read through the layers above them: pictures
// compacted for the model.

namespace zerezi::galeria {

// Sets the executor's image hook; it runs on a worker.
void instalarLeitoresDasFerramentas();

} // namespace zerezi::galeria
