#include "ia_local/servidor_local/medidor_api.hpp"

namespace zerezi {

void MedidorApi::adicionar(std::string_view, bool sse) { sse_ = sse; }
void MedidorApi::terminar() {}
void MedidorApi::medir(std::string_view) {}

} // namespace zerezi
