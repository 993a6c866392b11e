#pragma once
// Notice links and `zerezi:` deep links open their destination, and a chat
// turn's answer notice shows the answering model as its sender.

namespace zerezi::arranque {

void ligarDestinosDosAvisos();

} // namespace zerezi::arranque
