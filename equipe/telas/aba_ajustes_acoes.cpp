// What the team settings tab changes: the name, the description, the logo,
// the ceiling, leaving and deleting the team, each after its dialog.
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/aba_ajustes_privado.hpp"
#include "equipe/telas/ajustes_da_equipe.hpp"
#include "equipe/telas/uso_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi::aba_ajustes {

namespace aba_ajustes_acoes_detalhe {

using nlohmann::json;

// Still the same account and the tab still there after a wait.
struct Espera {
  explicit Espera(GtkWidget* aba) : conta(EquipeApi::guarda().capturar()), vivo(aba) {}
  bool valida() const { return vivo.widget() && EquipeApi::guarda().atual(conta); }
  InstantaneoDaConta conta;
  gtk::WidgetVivo vivo;
};

GtkWidget* paragrafo(const std::string& conteudo, const char* nome) {
  GtkWidget* r = gtk_label_new(conteudo.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(r), 52);
  return r;
}

// A team dialog with one field (named `campo`) above "Cancelar" and the
// confirming button (named `botao`).
struct DialogoComCampo {
  GtkWidget* dialogo = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* campo = nullptr;
  GtkWidget* confirmar = nullptr;
};

DialogoComCampo dialogoComCampo(GtkWidget* contexto, const char* nome, const std::string& icone,
                                const std::string& titulo, const char* campo, const std::string& confirmar,
                                const char* botao, EstiloDaConfirmacao estilo) {
  DialogoComCampo d;
  d.dialogo = DialogoDaEquipe(contexto, nome, icone, titulo, 420);
  if (!d.dialogo) return d;
  d.conteudo = gtk_dialog_get_content_area(GTK_DIALOG(d.dialogo));
  d.campo = gtk_entry_new();
  gtk_widget_set_name(d.campo, campo);
  gtk_entry_set_activates_default(GTK_ENTRY(d.campo), TRUE);
  d.confirmar = botoesDoDialogoDaEquipe(d.dialogo, confirmar, botao, estilo);
  return d;
}

bool ehOTeto(GtkWidget* campo) { return ajustes::lerTeto(gtk_entry_get_text(GTK_ENTRY(campo))).has_value(); }

// Keeps the dialog open on a ceiling that is not a whole number: sending it
// as 0 would quietly lift the team's ceiling.
void aoResponderTeto(GtkDialog* d, int resposta, gpointer dado) {
  if (resposta != GTK_RESPONSE_ACCEPT) return;
  auto* campo = static_cast<GtkWidget*>(dado);
  if (ehOTeto(campo)) return;
  g_signal_stop_emission_by_name(d, "response");
  if (auto* erro = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(d), "zerezi-erro"))) gtk_widget_show(erro);
  gtk_widget_grab_focus(campo);
}

} // namespace aba_ajustes_acoes_detalhe

using namespace aba_ajustes_acoes_detalhe;

base::Tarefa<void> mudar(std::shared_ptr<Aba> a, json corpo, std::string ok) {
  auto f = a->detalhe->fazer("PATCH", caminhoCodificado({a->equipeId}), std::move(corpo), std::move(ok));
  const bool feito = co_await std::move(f);
  // A refused switch goes back to what the team keeps.
  if (!feito && a->detalhe->aba()) a->detalhe->definirDetalhe(*a->detalhe->detalhe());
}

// Leaving or deleting ends the tab's team: its detail is not fetched again
// (that could only fail now and say so after a success); the team state's
// reload takes the team off the person's teams and the page moves on.
base::Tarefa<void> deixarAEquipe(std::shared_ptr<Aba> a, std::string metodo, std::string caminho) {
  const auto conta = EquipeApi::guarda().capturar();
  try {
    auto pedido = EquipeApi::pedir(std::move(metodo), std::move(caminho));
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const ContaMudou&) {
    co_return;
  } catch (...) {
    if (EquipeApi::guarda().atual(conta) && a->detalhe->aba())
      avisarEquipe(a->widget, textoDoErroDaEquipe(std::current_exception()));
    co_return;
  }
  if (!EquipeApi::guarda().atual(conta)) co_return;
  auto recarga = EquipeEstado::instance().carregar();
  co_await std::move(recarga);
}

base::Tarefa<void> renomear(std::shared_ptr<Aba> a) {
  const json* d = a->detalhe->detalhe();
  if (!d) co_return;
  Espera espera(a->widget);
  auto pedido = acoes::pedirTexto(a->widget, {.nome = "equipe-renomear",
                                              .titulo = t("Nome da equipe"),
                                              .valor = texto(*d, "nome"),
                                              .rotulo = t("Nome"),
                                              .confirmar = t("Salvar")});
  const std::optional<std::string> nome = co_await std::move(pedido);
  if (!nome || !espera.valida()) co_return;
  const std::string aparado = ajustes::aparado(*nome);
  if (g_utf8_strlen(aparado.c_str(), -1) < 2) co_return;
  auto m = mudar(a, {{"nome", aparado}});
  co_await std::move(m);
}

base::Tarefa<void> descrever(std::shared_ptr<Aba> a) {
  const json* d = a->detalhe->detalhe();
  if (!d) co_return;
  Espera espera(a->widget);
  auto pedido = acoes::pedirTexto(a->widget, {.nome = "equipe-descrever",
                                              .titulo = t("Descrição"),
                                              .valor = texto(*d, "descricao"),
                                              .rotulo = t("Do que a equipe cuida"),
                                              .confirmar = t("Salvar")});
  const std::optional<std::string> descricao = co_await std::move(pedido);
  if (!descricao || !espera.valida()) co_return;
  auto m = mudar(a, {{"descricao", ajustes::aparado(*descricao)}});
  co_await std::move(m);
}

base::Tarefa<void> trocarLogo(std::shared_ptr<Aba> a) {
  Espera espera(a->widget);
  auto escolha = escolherLogoDaEquipe(a->widget);
  const std::optional<std::string> bytes = co_await std::move(escolha);
  if (!bytes || !espera.valida()) co_return;
  auto m = mudar(a, {{"foto", logoParaEnviar(*bytes)}}, t("Logo atualizada."));
  co_await std::move(m);
}

base::Tarefa<void> teto(std::shared_ptr<Aba> a) {
  const json* d = a->detalhe->detalhe();
  if (!d) co_return;
  const std::string titulo = t("Teto por pessoa no mês (tokens)");
  auto dc = dialogoComCampo(a->widget, "equipe-teto", {}, titulo, "equipe-teto-campo", t("Salvar"),
                            "equipe-teto-salvar", EstiloDaConfirmacao::normal);
  if (!dc.dialogo) co_return;
  Espera espera(a->widget);
  const std::int64_t atual = std::max<std::int64_t>(0, uso::inteiroDe(*d, "teto_membro_tokens"));
  gtk_entry_set_text(GTK_ENTRY(dc.campo), std::to_string(atual).c_str());
  gtk_entry_set_input_purpose(GTK_ENTRY(dc.campo), GTK_INPUT_PURPOSE_DIGITS);
  atk_object_set_name(gtk_widget_get_accessible(dc.campo), titulo.c_str());
  gtk_box_pack_start(GTK_BOX(dc.conteudo), dc.campo, FALSE, FALSE, 0);
  GtkWidget* dica = paragrafo(t("0 = sem teto"), "equipe-teto-dica");
  gtk_style_context_add_class(gtk_widget_get_style_context(dica), "dim-label");
  gtk_box_pack_start(GTK_BOX(dc.conteudo), dica, FALSE, FALSE, 0);
  GtkWidget* erro = paragrafo(t("Digite um número inteiro, sem pontos nem letras."), "equipe-teto-erro");
  gtk_style_context_add_class(gtk_widget_get_style_context(erro), "error");
  gtk_widget_set_no_show_all(erro, TRUE);
  g_object_set_data(G_OBJECT(dc.dialogo), "zerezi-erro", erro);
  gtk_box_pack_start(GTK_BOX(dc.conteudo), erro, FALSE, FALSE, 0);
  // The message goes as soon as the text reads as a number again.
  g_signal_connect(dc.campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer erro) {
                     if (ehOTeto(GTK_WIDGET(e))) gtk_widget_hide(GTK_WIDGET(erro));
                   }),
                   erro);
  // Before the wait's own handler, so that it can hold the dialog open.
  g_signal_connect(dc.dialogo, "response", G_CALLBACK(aoResponderTeto), dc.campo);
  gtk_widget_grab_focus(dc.campo);
  std::optional<std::int64_t> valor;
  {
    dialogos::AguardaResposta resposta(dc.dialogo, std::nullopt);
    const int r = co_await resposta;
    if (r == GTK_RESPONSE_ACCEPT) valor = ajustes::lerTeto(gtk_entry_get_text(GTK_ENTRY(dc.campo)));
  }
  if (!valor || !espera.valida()) co_return;
  auto m = mudar(a, {{"teto_membro_tokens", *valor}});
  co_await std::move(m);
}

base::Tarefa<void> sair(std::shared_ptr<Aba> a) {
  if (!a->detalhe->detalhe()) co_return;
  Espera espera(a->widget);
  const bool dono = a->detalhe->dono();
  if (dono && a->detalhe->membros().size() > 1) {
    GtkWidget* d = DialogoDaEquipe(a->widget, "equipe-passe-a-posse", {}, t("Passe a posse antes de sair"), 400);
    if (!d) co_return;
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))),
                       paragrafo(std::string(t("Você é o dono. Em Membros, escolha alguém e use")) + " \"" +
                                     t("Passar a posse") + "\"" + t("; depois você pode sair."),
                                 "dialogo-texto"),
                       FALSE, FALSE, 0);
    GtkWidget* entendi = gtk_dialog_add_button(GTK_DIALOG(d), t("Entendi"), GTK_RESPONSE_ACCEPT);
    gtk_widget_set_name(entendi, "equipe-entendi");
    gtk_style_context_add_class(gtk_widget_get_style_context(entendi), "suggested-action");
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    {
      dialogos::AguardaResposta resposta(d, std::nullopt);
      co_await resposta;
    }
    co_return;
  }
  auto confirmar = confirmarNaEquipe(
      a->widget, t("Sair desta equipe?"),
      dono ? t("Você é a única pessoa: sair apaga a equipe.")
           : t("Você deixa de ver as conversas da equipe. O que você escreveu continua para quem ficou."),
      t("Sair da equipe"), EstiloDaConfirmacao::perigo);
  const bool sim = co_await std::move(confirmar);
  if (!sim || !espera.valida()) co_return;
  auto f = deixarAEquipe(a, "POST", caminhoCodificado({a->equipeId, "sair"}));
  co_await std::move(f);
}

base::Tarefa<void> apagar(std::shared_ptr<Aba> a) {
  const json* d = a->detalhe->detalhe();
  if (!d) co_return;
  const std::string nome = texto(*d, "nome");
  auto dc = dialogoComCampo(a->widget, "equipe-apagar-dialogo", "dialog-warning-symbolic",
                            t("Apagar a equipe para todos?"), "equipe-apagar-confirmar-nome", t("Apagar equipe"),
                            "equipe-apagar-de-vez", EstiloDaConfirmacao::perigo);
  if (!dc.dialogo) co_return;
  Espera espera(a->widget);
  gtk_box_pack_start(GTK_BOX(dc.conteudo),
                     paragrafo(t("Canais, grupos, conversas diretas, conversas de IA, tarefas e a memória da equipe "
                                 "são apagados de vez, para todas as pessoas. Não dá para desfazer."),
                               "dialogo-texto"),
                     FALSE, FALSE, 0);
  const std::string pedido = std::string(t("Para confirmar, digite o nome da equipe")) + ": " + nome;
  GtkWidget* negrito = paragrafo("", "equipe-apagar-pedido");
  char* marcado = g_markup_printf_escaped("<b>%s</b>", pedido.c_str());
  gtk_label_set_markup(GTK_LABEL(negrito), marcado);
  g_free(marcado);
  gtk_box_pack_start(GTK_BOX(dc.conteudo), negrito, FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(dc.campo), pedido.c_str());
  gtk_box_pack_start(GTK_BOX(dc.conteudo), dc.campo, FALSE, FALSE, 0);
  gtk_widget_set_sensitive(dc.confirmar, FALSE);
  struct Elo {
    std::string nome;
    GtkWidget* botao;
  };
  g_signal_connect_data(
      dc.campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer dado) {
        auto* elo = static_cast<Elo*>(dado);
        gtk_widget_set_sensitive(elo->botao, ajustes::aparado(gtk_entry_get_text(GTK_ENTRY(e))) == elo->nome);
      }),
      new Elo{ajustes::aparado(nome), dc.confirmar}, [](gpointer d, GClosure*) { delete static_cast<Elo*>(d); },
      GConnectFlags{});
  gtk_widget_grab_focus(dc.campo);
  bool confirmado = false;
  {
    dialogos::AguardaResposta resposta(dc.dialogo, std::nullopt);
    confirmado = co_await resposta == GTK_RESPONSE_ACCEPT;
  }
  if (!confirmado || !espera.valida()) co_return;
  auto f = deixarAEquipe(a, "DELETE", caminhoCodificado({a->equipeId}));
  co_await std::move(f);
}

} // namespace zerezi::aba_ajustes
