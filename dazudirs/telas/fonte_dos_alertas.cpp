#include "dazudirs/telas/fonte_dos_alertas.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "dazudirs/alertas.hpp"
#include "dazudirs/alertas_chat.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/dazudir_page.hpp"

namespace zerezi {

namespace {

std::string contaDoAppNaFonte(AppState& s) {
  const auto& c = sincronizacaoDaConta(s).conta;
  return c ? c->id : std::string();
}

OpcoesDosAlertas opcoesDaPresencaNaFonte(const std::string& conta, const std::string& dazudirId) {
  const auto p = PresencaDasDazudirs::instance().ler(conta, dazudirId);
  return {.ativos = p.baloesDeAlerta, .minutos = p.intervaloAlertasMinutos};
}

base::Tarefa<std::optional<std::string>> donoDaConversaNaFonte(AppState& s, std::string conversaId) {
  auto ler = nucleo(s).db.getConversation(std::move(conversaId));
  auto c = co_await std::move(ler);
  if (!c) co_return std::nullopt;
  co_return c->conta;
}

} // namespace

GtkWidget* FonteDosAlertasDaDazudir(AppState& estado, GtkWidget* filho) {
  // A bin without a window of its own: the child is laid out as before.
  GtkWidget* caixa = gtk_event_box_new();
  gtk_widget_set_name(caixa, "dazudir-fonte-dos-alertas");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(caixa), FALSE);
  gtk_container_add(GTK_CONTAINER(caixa), filho);

  AppState* s = &estado;
  auto* avaliacao = new AvaliacaoDosAlertasDaDazudir({
      .contaAtual = [s] { return contaDoAppNaFonte(*s); },
      .geracaoDaConta = [s] { return static_cast<std::uint64_t>(nucleo(*s).store.geracaoDaConta()); },
      .contaDasConversas = [s] { return sincronizacaoDaConta(*s).contaDasConversas(); },
      .dazudirs = [] { return DazudirsEstado::instance().dazudirs; },
      .conversaDe = [](const std::string& id) { return DazudirsEstado::instance().conversaDe(id); },
      .carregarPresenca = [](std::string conta, std::string id) {
        return PresencaDasDazudirs::instance().carregar(std::move(conta), std::move(id));
      },
      .opcoes = opcoesDaPresencaNaFonte,
      .donoDaConversa = [s](std::string id) { return donoDaConversaNaFonte(*s, std::move(id)); },
      .mensagens = [s](std::string id) { return nucleo(*s).db.listMessages(std::move(id)); },
      .assinaturaDaAberta = [s] {
        const auto& n = nucleo(*s);
        std::string r = n.current ? n.current->id() : std::string();
        if (!n.messages.empty()) {
          const auto& m = n.messages.back();
          r += '\n' + m.id() + '\n' + m.status;
          if (m.status == "completed") r += '\n' + std::to_string(m.updatedAt);
        }
        return r;
      },
      .naTela = [caixa] { return static_cast<bool>(gtk_widget_get_mapped(caixa)); },
  });
  g_signal_connect_data(caixa, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {}), avaliacao,
                        +[](gpointer p, GClosure*) { delete static_cast<AvaliacaoDosAlertasDaDazudir*>(p); },
                        GConnectFlags(0));
  auto mudou = [avaliacao] { avaliacao->mudou(); };
  dazudir_page::ouvir(caixa, nucleo(estado), mudou);
  dazudir_page::ouvir(caixa, DazudirsEstado::instance(), mudou);
  dazudir_page::ouvir(caixa, PresencaDasDazudirs::instance(), mudou);
  g_signal_connect(caixa, "map", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     static_cast<AvaliacaoDosAlertasDaDazudir*>(p)->mostrada();
                   }),
                   avaliacao);
  return caixa;
}

void ligarAlertasEHumorDasDazudirs(AppState& estado) {
  AppState* s = &estado;
  AlertasDaDazudir::instance().usar({
      .preferencias = [s]() -> base::Tarefa<ArmazemDePreferencias*> {
        co_return nucleo(*s).store.pronto() ? &nucleo(*s).store.preferencias() : nullptr;
      },
  });

  usarGanchosDaEntrega({
      .contaDasConversas = [s] { return sincronizacaoDaConta(*s).contaDasConversas(); },
      .contaAtual = [s] { return contaDoAppNaFonte(*s); },
      .geracaoDaConta = [s] { return static_cast<std::uint64_t>(nucleo(*s).store.geracaoDaConta()); },
      .garantirConversa = [](std::string dazudirId) -> base::Tarefa<std::string> {
        auto& motor = DazudirsEstado::instance();
        auto d = motor.porId(dazudirId);
        if (!d) co_return std::string();
        auto garantir = motor.garantirConversa(std::move(*d));
        co_return co_await std::move(garantir);
      },
      .donoDaConversa = [s](std::string id) { return donoDaConversaNaFonte(*s, std::move(id)); },
      .idsDasMensagens = [s](std::string id) -> base::Tarefa<std::vector<std::string>> {
        auto listar = nucleo(*s).db.listMessages(std::move(id));
        const auto mensagens = co_await std::move(listar);
        std::vector<std::string> ids;
        for (const auto& m : mensagens) ids.push_back(m.id());
        co_return ids;
      },
      .gravarMensagem = [s](Message m) { return nucleo(*s).db.upsertMessage(std::move(m)); },
      .dazudirAtiva = [](const std::string& id) {
        const auto d = DazudirsEstado::instance().porId(id);
        return d && !d->pausada();
      },
  });

  VigiaDoHumor::usar({
      .conversaAberta = [s] {
        const auto& n = nucleo(*s);
        return n.current ? n.current->id() : std::string();
      },
      .ultimaMensagemDoUsuario = [s](const std::string&) -> std::optional<VigiaDoHumor::MensagemDoUsuario> {
        const auto& ms = nucleo(*s).messages;
        for (auto it = ms.rbegin(); it != ms.rend(); ++it)
          if (it->role == "user")
            return VigiaDoHumor::MensagemDoUsuario{
                it->id(), it->text(), VigiaDoHumor::Relogio::time_point(std::chrono::milliseconds(it->createdAt))};
        return std::nullopt;
      },
      .conversaGerando = [s](const std::string& id) { return motorDeTurnos(*s).conversaGerando(id); },
      .emStreaming = [s](const std::string& id) { return motorDeTurnos(*s).mensagemEmStreamingDe(id).has_value(); },
      .estadoDoApp = [s]() -> base::Ouvivel* { return &nucleo(*s); },
      .porId = [](const std::string& id) { return DazudirsEstado::instance().porId(id); },
      .conversaDe = [](const std::string& id) { return DazudirsEstado::instance().conversaDe(id).value_or(""); },
  });
  DazudirsEstado::instance().etapas.soltarHumor = [](std::string id) { VigiaDoHumor::soltar(id); };
}

} // namespace zerezi
