// The team room's menu and actions. Every flow notes the account it started
// under and drops its effects once another account took over; every change
// restarts the team inbox's poll so the lists show it at once.
#include "equipe/telas/acoes_da_conversa.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <utility>

#include "base/texto.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/conversa_gerenciavel.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/com_quem.hpp"
#include "equipe/telas/pessoas_da_conversa.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace acoes_da_conversa_detalhe {

using json = nlohmann::json;
using Item = ItemDoMenu<std::string>;

// The account a flow started under: its id and the local-account generation.
struct Guarda {
  std::string conta = EquipeEstado::instance().contaAtual();
  std::int64_t geracao = ChatCompartilhado::instance().geracaoDaConta();
  bool mesmaConta() const {
    return EquipeEstado::instance().contaAtual() == conta && ChatCompartilhado::instance().geracaoDaConta() == geracao;
  }
};

std::string caminhoDaSala(const ConversaGerenciavel& c, const char* sub = nullptr) {
  if (!sub) return caminhoCodificado({"sala", c.id()});
  return caminhoCodificado({"sala", c.id(), sub});
}

Item item(const char* rotulo, const char* icone, const char* valor, const char* chave, bool perigo = false) {
  Item i{t(rotulo), icone, valor};
  i.perigo = perigo;
  i.chave = chave;
  return i;
}

std::vector<SecaoDoMenu<std::string>> secoesDoMenu(const ConversaGerenciavel& c, const std::vector<Item>& extras) {
  const std::string tipo = c.tipo();
  const bool direta = tipo == "direta";
  SecaoDoMenu<std::string> primeira, segunda, terceira;
  auto& a = primeira.itens;
  a.push_back(item(direta ? "Dados do contato" : "Dados da conversa", "dialog-information-symbolic", "dados",
                   "conversa-menu-dados"));
  if (c.temPessoas())
    a.push_back(item("Pessoas da conversa", "system-users-symbolic", "pessoas", "conversa-menu-pessoas"));
  if (c.podeGerenciar() && !direta)
    a.push_back(item("Renomear", "document-edit-symbolic", "renomear", "conversa-menu-renomear"));
  a.push_back(item(c.fixada() ? "Desafixar" : "Fixar", "view-pin-symbolic", "fixar", "conversa-menu-fixar"));
  a.push_back(item(c.silenciada() ? "Reativar notificações" : "Silenciar notificações",
                   c.silenciada() ? "preferences-system-notifications-symbolic" : "notifications-disabled-symbolic",
                   "silenciar", "conversa-menu-silenciar"));
  a.push_back(item(c.arquivada() ? "Desarquivar" : "Arquivar",
                   c.arquivada() ? "folder-open-symbolic" : "folder-download-symbolic", "arquivar",
                   "conversa-menu-arquivar"));

  auto& b = segunda.itens;
  if (tipo == "canal" && c.souAdminDaEquipe())
    b.push_back(item(c.canalArquivado() ? "Desarquivar o canal para a equipe" : "Arquivar o canal para a equipe",
                     "package-x-generic-symbolic", "arquivar-canal", "conversa-menu-arquivar-canal"));
  if (c.podePararCompartilhar())
    b.push_back(item("Parar de compartilhar", "action-unavailable-symbolic", "parar", "conversa-menu-parar"));
  if (c.podeTirarDaEquipe())
    b.push_back(item("Remover da equipe", "list-remove-symbolic", "tirar", "conversa-menu-tirar"));
  if (c.podeLevarParaEquipe())
    b.push_back(item("Levar para a equipe", "system-users-symbolic", "levar", "conversa-menu-levar"));
  if (c.podeSair()) b.push_back(item("Sair da conversa", "system-log-out-symbolic", "sair", "conversa-menu-sair", true));
  if (direta || tipo == "grupo")
    b.push_back(item("Excluir para mim", "edit-clear-all-symbolic", "limpar", "conversa-menu-limpar", true));
  if (c.podeExcluir())
    b.push_back(item(tipo == "canal" ? "Excluir canal" : "Excluir conversa", "user-trash-symbolic", "excluir",
                     "conversa-menu-excluir", true));

  for (const auto& e : extras) {
    Item copia = e;
    copia.valor = "extra:" + e.valor;
    terceira.itens.push_back(std::move(copia));
  }
  std::vector<SecaoDoMenu<std::string>> r;
  for (auto* s : {&primeira, &segunda, &terceira})
    if (!s->itens.empty()) r.push_back(std::move(*s));
  return r;
}

// One change of the room: false when the account changed or the request
// failed (with the service's text as a notice while it still matters).
base::Tarefa<bool> fazer(const Guarda& guarda, const gtk::WidgetVivo& vivo, const OpcoesDaAcao& opcoes,
                         std::function<base::Tarefa<void>()> passo, std::string aviso = {}) {
  if (!guarda.mesmaConta()) co_return false;
  std::exception_ptr falha;
  try {
    auto tarefa = passo();
    co_await std::move(tarefa);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    if (vivo.widget() && guarda.mesmaConta()) avisarEquipe(vivo.widget(), textoDoErroDaEquipe(falha));
    co_return false;
  }
  if (!guarda.mesmaConta()) co_return false;
  CaixaDaEquipe::instance().reiniciar();
  if (opcoes.aoMudar) opcoes.aoMudar();
  if (!aviso.empty() && vivo.widget()) avisarEquipe(vivo.widget(), aviso);
  co_return true;
}

std::function<base::Tarefa<void>()> pedido(std::string metodo, std::string caminho, json corpo = nullptr) {
  return [metodo = std::move(metodo), caminho = std::move(caminho), corpo = std::move(corpo)]() -> base::Tarefa<void> {
    auto p = EquipeApi::pedir(metodo, caminho, corpo);
    co_await std::move(p);
  };
}

const char* const kAcessoEncerrado =
    "O acesso foi encerrado. O histórico está sendo atualizado; tentaremos novamente.";

// POST /tirar, then the shared-chat service settles the end of sharing;
// `encerrado` tells whether it settled at once.
std::function<base::Tarefa<void>()> passoDeTirar(std::string sala, std::shared_ptr<bool> encerrado,
                                                 const Guarda& guarda) {
  return [sala = std::move(sala), encerrado = std::move(encerrado), &guarda]() -> base::Tarefa<void> {
    auto p = EquipeApi::pedir("POST", caminhoCodificado({"sala", sala, "tirar"}), nullptr);
    json resposta = co_await std::move(p);
    if (!guarda.mesmaConta()) co_return;
    auto fim = ChatCompartilhado::instance().confirmarFimDoCompartilhamento(sala, std::move(resposta));
    *encerrado = co_await std::move(fim);
  };
}

base::Tarefa<void> tirarDaEquipe(GtkWidget* contexto, const ConversaGerenciavel& c, const Guarda& guarda,
                                 const OpcoesDaAcao& opcoes) {
  gtk::WidgetVivo vivo(contexto);
  std::string dono = c.sala().value("dono_conversa_nome", json()).is_string()
                         ? c.sala()["dono_conversa_nome"].get<std::string>()
                         : std::string();
  if (dono.empty()) dono = t("quem a criou");
  const std::string mensagem = std::string(t("A conversa volta a ser só de")) + " " + dono + ", " +
                               t("com o histórico inteiro. Ela some da equipe para os outros na hora.");
  auto pergunta = confirmarNaEquipe(contexto, t("Tirar da equipe?"), mensagem, t("Tirar da equipe"));
  if (!co_await std::move(pergunta) || !vivo.widget() || !c.podeTirarDaEquipe()) co_return;
  auto encerrado = std::make_shared<bool>(true);
  const std::string sala = c.id();
  auto passo = passoDeTirar(sala, encerrado, guarda);
  auto feito = fazer(guarda, vivo, opcoes, passo);
  if (!co_await std::move(feito)) co_return;
  if (vivo.widget()) avisarEquipe(vivo.widget(), t(*encerrado ? "A conversa saiu da equipe." : kAcessoEncerrado));
  // The owner keeps the conversation; everyone else loses it.
  if (!c.souDonoDaConversa() && opcoes.aoSair) opcoes.aoSair();
}

} // namespace acoes_da_conversa_detalhe

namespace acdc = acoes_da_conversa_detalhe;

base::Tarefa<void> mostrarMenuDaConversa(GtkWidget* contexto, largura::Ponto posicao, nlohmann::json sala,
                                         std::function<void()> abrirDados, OpcoesDoMenuDaConversa opcoes) {
  const ConversaGerenciavel c(sala);
  const acdc::Guarda guarda;
  gtk::WidgetVivo vivo(contexto);
  auto menu = menuComSecoes<std::string>(contexto, posicao, acdc::secoesDoMenu(c, opcoes.extras));
  const auto escolha = co_await std::move(menu);
  if (!escolha || !vivo.widget() || !guarda.mesmaConta()) co_return;
  if (escolha->starts_with("extra:")) {
    if (opcoes.aoExtra) opcoes.aoExtra(escolha->substr(6));
    co_return;
  }
  auto acao = executarAcaoDaConversa(contexto, *escolha, std::move(sala),
                                     {.aoAbrirDados = std::move(abrirDados),
                                      .aoMudar = std::move(opcoes.aoMudar),
                                      .aoSair = std::move(opcoes.aoSair)});
  co_await std::move(acao);
}

base::Tarefa<void> executarAcaoDaConversa(GtkWidget* contexto, std::string acao, nlohmann::json sala,
                                          OpcoesDaAcao opcoes) {
  using acdc::json;
  const ConversaGerenciavel c(std::move(sala));
  const acdc::Guarda guarda;
  gtk::WidgetVivo vivo(contexto);
  const std::string tipo = c.tipo();
  // Runs a change; after it, `aoSair` when asked and the change went through.
  auto mudar = [&](std::function<base::Tarefa<void>()> passo, std::string aviso = {},
                   bool sai = false) -> base::Tarefa<void> {
    auto feito = acdc::fazer(guarda, vivo, opcoes, std::move(passo), std::move(aviso));
    if (co_await std::move(feito) && sai && opcoes.aoSair) opcoes.aoSair();
  };
  auto perguntar = [&](const char* titulo, const char* mensagem, const char* confirmar,
                       EstiloDaConfirmacao estilo) -> base::Tarefa<bool> {
    auto p = confirmarNaEquipe(contexto, t(titulo), t(mensagem), t(confirmar), estilo);
    co_return co_await std::move(p);
  };
  const auto perigo = EstiloDaConfirmacao::perigo;

  if (acao == "dados") {
    if (opcoes.aoAbrirDados) opcoes.aoAbrirDados();
  } else if (acao == "pessoas") {
    auto tela = abrirPessoasDaConversa(contexto, c.sala());
    co_await std::move(tela);
    // Whatever happened there, the lists catch up.
    CaixaDaEquipe::instance().reiniciar();
    if (opcoes.aoMudar) opcoes.aoMudar();
  } else if (acao == "renomear") {
    auto campo = pedirTexto(contexto, c.nome(), t("Nome"), t("Renomear conversa"));
    const auto texto = co_await std::move(campo);
    if (!texto) co_return;
    const std::string nome = base::aparar(*texto);
    if (g_utf8_strlen(nome.c_str(), -1) < 2) co_return;
    auto m = mudar(acdc::pedido("PATCH", acdc::caminhoDaSala(c), {{"nome", nome}}));
    co_await std::move(m);
  } else if (acao == "fixar") {
    auto m = mudar(acdc::pedido("POST", acdc::caminhoDaSala(c, "prefs"), {{"fixada", !c.fixada()}}));
    co_await std::move(m);
  } else if (acao == "silenciar") {
    int horas = 0;
    if (!c.silenciada()) {
      auto escolha = escolherTempoDeSilencio(contexto);
      const auto h = co_await std::move(escolha);
      if (!h) co_return;
      horas = *h;
    }
    auto m = mudar(acdc::pedido("POST", acdc::caminhoDaSala(c, "prefs"), {{"silenciar_horas", horas}}));
    co_await std::move(m);
  } else if (acao == "arquivar") {
    auto m = mudar(acdc::pedido("POST", acdc::caminhoDaSala(c, "prefs"), {{"arquivada", !c.arquivada()}}),
                   t(c.arquivada() ? "Conversa desarquivada." : "Conversa arquivada. Ela fica em Arquivadas."));
    co_await std::move(m);
  } else if (acao == "arquivar-canal") {
    const bool arquivar = !c.canalArquivado();
    if (arquivar) {
      auto p = perguntar("Arquivar o canal?",
                         "O canal sai da lista de todos e fica em Arquivadas. Ninguém manda mensagem nele até um "
                         "admin desarquivar. Nada é apagado.",
                         "Arquivar", EstiloDaConfirmacao::normal);
      if (!co_await std::move(p)) co_return;
    }
    auto m = mudar(acdc::pedido("POST", acdc::caminhoDaSala(c, "arquivar"), {{"arquivar", arquivar}}));
    co_await std::move(m);
  } else if (acao == "parar") {
    if (!c.podePararCompartilhar()) co_return;
    auto p = pararCompartilhamento(contexto, c.sala());
    co_await std::move(p);
  } else if (acao == "tirar") {
    auto p = acdc::tirarDaEquipe(contexto, c, guarda, opcoes);
    co_await std::move(p);
  } else if (acao == "levar") {
    if (!vivo.widget()) co_return;
    auto escolha = escolherEquipeEPessoas(contexto);
    const auto destino = co_await std::move(escolha);
    if (!destino) co_return;
    auto m = mudar(acdc::pedido("POST", acdc::caminhoDaSala(c, "levar"),
                               {{"equipe_id", destino->equipeId}, {"membros", destino->membros}}),
                   std::string(t("Conversa levada para")) + " " + destino->equipeNome + ".");
    co_await std::move(m);
  } else if (acao == "sair") {
    auto p = perguntar("Sair da conversa?",
                       "Você deixa de ver esta conversa. O que já foi escrito continua para quem ficou.", "Sair",
                       perigo);
    if (!co_await std::move(p)) co_return;
    auto m = mudar(acdc::pedido("POST", acdc::caminhoDaSala(c, "sair")), {}, true);
    co_await std::move(m);
  } else if (acao == "limpar") {
    auto p = perguntar("Excluir para mim?",
                       "A conversa e as mensagens somem só para você. Para os outros nada muda. Se chegar mensagem "
                       "nova, ela volta para a sua lista.",
                       "Excluir para mim", perigo);
    if (!co_await std::move(p)) co_return;
    auto m = mudar(acdc::pedido("POST", acdc::caminhoDaSala(c, "prefs"), {{"limpar", true}}), {}, true);
    co_await std::move(m);
  } else if (acao == "excluir") {
    auto p = perguntar(tipo == "canal" ? "Excluir o canal para todos?" : "Excluir a conversa para todos?",
                       "Mensagens, anexos e a fila desta conversa são apagados de vez, para todas as pessoas. Não dá "
                       "para desfazer.",
                       "Excluir", perigo);
    if (!co_await std::move(p)) co_return;
    auto m = mudar(acdc::pedido("DELETE", acdc::caminhoDaSala(c)), t("Conversa excluída."), true);
    co_await std::move(m);
  }
}

base::Tarefa<bool> pararCompartilhamento(GtkWidget* contexto, nlohmann::json sala) {
  const ConversaGerenciavel c(std::move(sala));
  if (!c.podePararCompartilhar() || EquipeEstado::instance().contaAtual().empty()) co_return false;
  const acdc::Guarda guarda;
  gtk::WidgetVivo vivo(contexto);
  auto pergunta = confirmarNaEquipe(
      contexto, t("Parar de compartilhar?"),
      t("O histórico continua com o dono. As outras pessoas e os convites antigos perdem o acesso."),
      t("Parar de compartilhar"));
  if (!co_await std::move(pergunta) || !vivo.widget() || !guarda.mesmaConta()) co_return false;
  auto encerrado = std::make_shared<bool>(false);
  auto passo = acdc::passoDeTirar(c.id(), encerrado, guarda);
  // No aoMudar or aoSair here: the callers decide.
  auto feito = acdc::fazer(guarda, vivo, {}, passo);
  if (!co_await std::move(feito)) co_return false;
  if (vivo.widget()) avisarEquipe(vivo.widget(), t(*encerrado ? "Compartilhamento encerrado." : acdc::kAcessoEncerrado));
  co_return *encerrado;
}

base::Tarefa<std::optional<std::string>> pedirTexto(GtkWidget* contexto, std::string inicial, std::string rotulo,
                                                    std::string titulo) {
  GtkWidget* d = DialogoDaEquipe(contexto, "equipe-pedir-texto", {}, titulo, 380);
  if (!d) co_return std::nullopt;
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* nome = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  GtkWidget* campo = gtk_entry_new();
  gtk_widget_set_name(campo, "equipe-campo-texto");
  atk_object_set_name(gtk_widget_get_accessible(campo), rotulo.c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(nome), campo);
  gtk_entry_set_text(GTK_ENTRY(campo), inicial.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
  gtk_box_pack_start(GTK_BOX(area), nome, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), campo, FALSE, FALSE, 0);
  botoesDoDialogoDaEquipe(d, t("Salvar"), "equipe-salvar-texto");
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(campo);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  if (r != GTK_RESPONSE_ACCEPT) co_return std::nullopt;
  co_return std::string(gtk_entry_get_text(GTK_ENTRY(campo)));
}

base::Tarefa<std::optional<int>> escolherTempoDeSilencio(GtkWidget* contexto) {
  GtkWidget* d = DialogoDaEquipe(contexto, "equipe-tempo-de-silencio", {}, t("Silenciar notificações"), 320);
  if (!d) co_return std::nullopt;
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  // Response ids are positive; "always" answers its own.
  struct Opcao {
    const char* rotulo;
    const char* chave;
    int horas;
    int resposta;
  };
  static constexpr Opcao kOpcoes[] = {{"8 horas", "equipe-silenciar-8", 8, 8},
                                      {"1 semana", "equipe-silenciar-168", 168, 168},
                                      {"Sempre", "equipe-silenciar-sempre", -1, 1}};
  for (const auto& o : kOpcoes) {
    GtkWidget* b = gtk_button_new_with_label(t(o.rotulo));
    gtk_widget_set_name(b, o.chave);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_halign(gtk_bin_get_child(GTK_BIN(b)), GTK_ALIGN_START);
    g_object_set_data(G_OBJECT(b), "resposta", GINT_TO_POINTER(o.resposta));
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer dialogo) {
                       gtk_dialog_response(GTK_DIALOG(dialogo),
                                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "resposta")));
                     }),
                     d);
    gtk_box_pack_start(GTK_BOX(area), b, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(d);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int r = co_await espera;
  for (const auto& o : kOpcoes)
    if (r == o.resposta) co_return o.horas;
  co_return std::nullopt;
}

base::Tarefa<std::optional<EscolhaDeEquipe>> escolherEquipeEPessoas(GtkWidget* contexto) {
  auto escolha = escolherComQuem(contexto, false, true);
  auto destino = co_await std::move(escolha);
  if (!destino || !destino->equipeId || destino->equipeId->empty()) co_return std::nullopt;
  co_return EscolhaDeEquipe{*destino->equipeId, destino->equipeNome, destino->membros};
}

} // namespace zerezi
