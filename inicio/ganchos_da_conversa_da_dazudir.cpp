// The companion's conversation reaches the application through these hooks:
// the owner key of local conversations, the provider in use, the open
// conversation, the turns under way and the upload of attachments; the
// routines on this computer reach the conversation and the activity here.
#include <functional>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/espelho_da_conta.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sincronizacao/conversas/duplicadas_juncao.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/rotinas_no_pc.hpp"
#include "inicio/arranque_privado.hpp"

namespace zerezi::arranque {

void darGanchosAConversaDaDazudir(AppState& s) {
  conversa_da_conta::Ganchos g;
  g.contaDasConversas = [&s] { return sincronizacaoDaConta(s).contaDasConversas(); };
  g.provedorAtivo = [&s]() -> std::optional<std::pair<std::string, std::string>> {
    const ProviderProfile* p = provedoresEMotores(s).activeProvider();
    if (!p) return std::nullopt;
    return std::make_pair(p->id(), p->model);
  };
  g.conversaAberta = [&s]() -> std::optional<std::string> {
    const auto& atual = nucleo(s).current;
    if (!atual) return std::nullopt;
    return atual->id();
  };
  g.abrirConversa = [&s](std::string id) -> base::Tarefa<void> {
    auto abrir = operacoesDaBiblioteca(s).openConversation(std::move(id));
    co_await std::move(abrir);
  };
  g.conversaOcupada = [&s](const std::string& id) { return motorDeTurnos(s)._conversaOcupada(id); };
  g.subirAnexos = [&s](Conversation conversa, std::string idRemoto, Message mensagem) -> base::Tarefa<void> {
    auto subir =
        espelhoDaConta(s).subirAnexosLegadosDaDazudir(std::move(conversa), std::move(idRemoto), std::move(mensagem));
    co_await std::move(subir);
  };
  g.falaComparavel = [](const std::string& texto) { return falaComparavel(texto); };
  conversa_da_conta::usar(std::move(g));
  DazudirsEstado::instance().instalarConversaDaConta();
  // A routine that ran here writes into the companion's conversation and
  // tells the account what it did.
  auto& rotinas = RotinasNoPc::ganchos();
  rotinas.garantirConversa = [](Dazudir dazudir) {
    return DazudirsEstado::instance().garantirConversa(std::move(dazudir));
  };
  rotinas.relatarAtividade = [](std::string dazudirId, AtividadeDaDazudir entrada) {
    return DazudirsEstado::instance().relatarAtividade(std::move(dazudirId), std::move(entrada));
  };
}

} // namespace zerezi::arranque
