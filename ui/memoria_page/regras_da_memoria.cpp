#include "ui/memoria_page/regras_da_memoria.hpp"

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi::memoria_page {

ResumoDaMemoria resumoDaMemoria(const Memoria& m) {
  ResumoDaMemoria r;
  auto juntar = [&](const std::string& parte) {
    if (!r.texto.empty()) r.texto += " · ";
    r.texto += parte;
  };
  if (!m.origem.empty()) juntar(t(m.origem));
  if (m.syncState == "synced") {
    juntar(t("sincronizada na sua conta"));
  } else if (m.syncState == "dirty" || m.syncState == "local") {
    juntar(t("aguardando sincronização"));
  } else if (m.syncState == "error") {
    juntar(t("não sincronizada"));
    r.erro = true;
  }
  return r;
}

std::string avisoDaSincronizacao(const std::string& erro, int mudancas) {
  if (!erro.empty()) return erro;
  if (mudancas != 0) return "Lembranças sincronizadas: " + std::to_string(mudancas);
  return t("Memória já estava em dia.");
}

std::optional<Memoria> memoriaDoEditor(const std::optional<Memoria>& antes, std::string_view texto,
                                       const std::string& conta, std::int64_t agora) {
  std::string limpo = base::aparar(texto);
  if (limpo.empty()) return std::nullopt;
  if (antes) {
    Memoria m = *antes;
    m.texto = std::move(limpo);
    m.syncState = "dirty";
    m.updatedAt = agora;
    return m;
  }
  Memoria m(NucleoDoEstado::newId(), std::move(limpo));
  m.origem = std::string(Memoria::kOrigemDigitada);
  m.ativa = true;
  m.automatica = false;
  m.remoteRevision = 0;
  m.syncState = "local";
  m.conta = conta;
  m.createdAt = agora;
  m.updatedAt = agora;
  return m;
}

} // namespace zerezi::memoria_page
