#include "ui/chat/cabecalho/regras_do_cabecalho.hpp"

namespace zerezi::cabecalho_do_chat {

AcoesDoCabecalho acoesDoCabecalho(const EntradaDasAcoes& e) {
  AcoesDoCabecalho r;
  if (!e.conversaAberta) return r;
  if (e.naFila > 0)
    r.contadorDaFila = std::to_string(e.naFila) + "/" + std::to_string(e.limiteCompartilhado.value_or(e.filaMaxima));
  r.bancada = true;
  r.compartilhar = e.temMensagens;
  return r;
}

} // namespace zerezi::cabecalho_do_chat
