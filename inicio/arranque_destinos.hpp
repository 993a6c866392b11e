#pragma once
// Notice links and `zerezi:` deep links open their destination.

namespace zerezi::arranque {

void ligarDestinosDosAvisos();

} // namespace zerezi::arranque
