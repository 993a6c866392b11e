#include "mensagens/telas/conversa_mensagens_acoes.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "base/sinal.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/acoes_conversa_textos.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens_regras.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi::conversa_mensagens {

namespace conversa_mensagens_acoes_detalhe {

using acoes_conversa_textos::textoAcaoMensagem;

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  if (!acessivel.empty()) atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

bool montada(const Contexto& c) { return c->viva && *c->viva; }

void refazer(const Contexto& c) {
  if (montada(c) && c->refazer) c->refazer();
}

// Empties `caixa` whenever custody is lost while it is on screen.
void seguirCustodia(const Contexto& c, GtkWidget* caixa) {
  if (!c->controle) return;
  struct Vigia {
    Contexto c;
    GtkWidget* caixa;
    ControleConversaMensagens* controle;
    std::uint64_t id = 0;
  };
  auto* v = new Vigia{c, caixa, c->controle};
  v->id = c->controle->adicionarOuvinte([v] {
    if (!v->c->sessaoAtual()) gtk::esvaziar(v->caixa);
  });
  g_signal_connect_data(
      caixa, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto* vigia = static_cast<Vigia*>(d);
        if (vigia->id) vigia->controle->removerOuvinte(std::exchange(vigia->id, 0));
      }),
      v, [](gpointer d, GClosure*) { delete static_cast<Vigia*>(d); }, G_CONNECT_DEFAULT);
}

GtkWindow* janelaDe(const Contexto& c) {
  GtkWidget* topo = c->tela ? gtk_widget_get_toplevel(c->tela) : nullptr;
  return topo && GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
}

base::Tarefa<std::optional<int>> dialogo(Contexto c, std::string titulo, std::string nome,
                                         std::function<GtkWidget*()> construir, std::vector<BotaoDoDialogo> botoes,
                                         bool custodia) {
  if (!montada(c) || (custodia && !c->sessaoAtual())) co_return std::nullopt;
  GtkWidget* d = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  if (GtkWindow* j = janelaDe(c)) gtk_window_set_transient_for(GTK_WINDOW(d), j);
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 380, -1);
  nomear(d, nome, titulo);
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(conteudo, (nome + "-conteudo").c_str());
  gtk_container_set_border_width(GTK_CONTAINER(conteudo), 14);
  GtkWidget* cabeca = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(cabeca), 0);
  gtk_label_set_line_wrap(GTK_LABEL(cabeca), TRUE);
  estilizar(cabeca, "label { font-weight: 700; font-size: 15px; }");
  gtk_box_pack_start(GTK_BOX(conteudo), cabeca, FALSE, FALSE, 0);
  if (GtkWidget* corpo = construir ? construir() : nullptr) gtk_box_pack_start(GTK_BOX(conteudo), corpo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), conteudo, TRUE, TRUE, 0);
  if (custodia) seguirCustodia(c, conteudo);
  for (const auto& b : botoes) {
    GtkWidget* w = gtk_dialog_add_button(GTK_DIALOG(d), b.texto.c_str(), b.resposta);
    nomear(w, b.nome, b.texto);
    if (b.destaque) {
      gtk_style_context_add_class(gtk_widget_get_style_context(w), "suggested-action");
      gtk_dialog_set_default_response(GTK_DIALOG(d), b.resposta);
    }
  }
  gtk_widget_show_all(d);
  gtk::RespostaDoDialogo resposta(d);
  const int r = co_await resposta;
  if (!montada(c) || (custodia && !c->sessaoAtual())) co_return std::nullopt;
  if (r == GTK_RESPONSE_NONE || r == GTK_RESPONSE_DELETE_EVENT) co_return std::nullopt;
  co_return r;
}

// The reaction picker at the window point `ponto`, or the bubble's centre.
base::Tarefa<std::optional<std::string>> reacaoNoPonto(Contexto c, GtkWidget* balao,
                                                       std::optional<largura::Ponto> ponto) {
  if (!balao || !gtk_widget_get_mapped(balao)) co_return std::nullopt;
  GtkAllocation a;
  gtk_widget_get_allocation(balao, &a);
  if (a.width <= 0 || a.height <= 0) co_return std::nullopt;
  GdkRectangle alvo{a.width / 2, a.height / 2, 1, 1};
  if (ponto) {
    int x = 0, y = 0;
    GtkWidget* topo = gtk_widget_get_toplevel(balao);
    if (gtk_widget_translate_coordinates(topo, balao, static_cast<int>(ponto->x), static_cast<int>(ponto->y), &x, &y))
      alvo = GdkRectangle{x, y, 1, 1};
  }
  struct Escolha {
    std::optional<std::string> valor;
    base::Sinal fechou;
  };
  auto escolha = std::make_shared<Escolha>();
  GtkWidget* pop = gtk_popover_new(balao);
  nomear(pop, "mensagens-reacoes", textoAcaoMensagem("Reagir"));
  gtk_popover_set_pointing_to(GTK_POPOVER(pop), &alvo);
  GtkWidget* linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(linhas), 4);
  const auto& reacoes = reacoesDaConversa();
  for (std::size_t i = 0; i < reacoes.size(); ++i) {
    const std::string valor = reacoes[i];
    const std::string rotulo = valor.empty() ? std::string(t("Remover")) : valor;
    GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
    nomear(b, "mensagens-reacao-" + std::to_string(i), rotulo);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_size_request(b, 120, 48);
    if (!valor.empty()) estilizar(b, "button label { font-size: 26px; }");
    std::weak_ptr<Escolha> fraca = escolha;
    gtk::aoClicar(b, [fraca, valor, pop] {
      if (auto e = fraca.lock()) e->valor = valor;
      gtk_popover_popdown(GTK_POPOVER(pop));
    });
    gtk_box_pack_start(GTK_BOX(linhas), b, FALSE, FALSE, 0);
  }
  seguirCustodia(c, linhas);
  gtk_container_add(GTK_CONTAINER(pop), linhas);
  g_signal_connect_data(
      pop, "closed", G_CALLBACK(+[](GtkPopover*, gpointer d) {
        if (auto e = static_cast<std::weak_ptr<Escolha>*>(d)->lock()) e->fechou.disparar();
      }),
      new std::weak_ptr<Escolha>(escolha),
      [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Escolha>*>(d); }, G_CONNECT_DEFAULT);
  // Gone with the bubble before it closed: the wait still ends.
  g_signal_connect_data(
      pop, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        if (auto e = static_cast<std::weak_ptr<Escolha>*>(d)->lock()) e->fechou.disparar();
      }),
      new std::weak_ptr<Escolha>(escolha),
      [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Escolha>*>(d); }, G_CONNECT_DEFAULT);
  gtk_widget_show_all(linhas);
  gtk_popover_popup(GTK_POPOVER(pop));
  g_object_ref(pop);
  auto espera = escolha->fechou.esperar();
  co_await espera;
  // Each picker is made anew; a closed one would stay attached to the bubble.
  gtk_widget_destroy(pop);
  g_object_unref(pop);
  co_return escolha->valor;
}

void avisarFalha(const Contexto& c) {
  if (montada(c) && c->sessaoAtual()) c->avisar(textoDoErroDeMensagens(std::current_exception()));
}

} // namespace conversa_mensagens_acoes_detalhe

using namespace conversa_mensagens_acoes_detalhe;
using acoes_conversa_textos::textoAcaoMensagem;

base::Tarefa<std::optional<int>> dialogoComCustodia(Contexto c, std::string titulo, std::string nome,
                                                    std::function<GtkWidget*()> construir,
                                                    std::vector<BotaoDoDialogo> botoes) {
  auto t = dialogo(std::move(c), std::move(titulo), std::move(nome), std::move(construir), std::move(botoes), true);
  co_return co_await std::move(t);
}

base::Tarefa<void> reagir(Contexto c, MensagemMsg m, GtkWidget* balao, std::optional<largura::Ponto> ponto) {
  if (!montada(c) || !c->conta() || c->ocupada) co_return;
  auto pedido = reacaoNoPonto(c, balao, ponto);
  const std::optional<std::string> emoji = co_await std::move(pedido);
  if (!emoji || !montada(c) || !c->sessaoAtual() || c->ocupada) co_return;
  c->ocupada = true;
  refazer(c);
  try {
    auto t = c->controle->reagir(m.id, *emoji);
    co_await std::move(t);
    if (c->sessaoAtual()) c->avisar(textoAcaoMensagem("Reação enviada."));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (montada(c)) c->avisar(textoDoErroDeMensagens(std::current_exception()));
  }
  if (montada(c)) {
    c->ocupada = false;
    refazer(c);
  }
}

base::Tarefa<void> encaminhar(Contexto c, MensagemMsg m) {
  if (!montada(c) || !c->sessaoAtual() || !c->conta() || c->ocupada) co_return;
  std::vector<DestinoDaConversa> destinos;
  try {
    auto t = c->controle->destinosEncaminhamento(m.id);
    destinos = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    avisarFalha(c);
    co_return;
  }
  if (!montada(c) || !c->sessaoAtual()) co_return;
  if (destinos.empty()) {
    c->avisar(textoAcaoMensagem("Nenhuma conversa disponível para este envio."));
    co_return;
  }
  auto construirLista = [destinos] {
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_name(lista, "mensagens-encaminhar-destinos");
    for (std::size_t i = 0; i < destinos.size(); ++i) {
      const std::string rotulo = destinos[i].nome + " · " + destinos[i].origem;
      GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
      nomear(b, "mensagens-encaminhar-destino-" + std::to_string(i), rotulo);
      gtk_widget_set_halign(gtk_bin_get_child(GTK_BIN(b)), GTK_ALIGN_START);
      const int resposta = static_cast<int>(i) + 1;
      gtk::aoClicar(b, [b, resposta] {
        GtkWidget* topo = gtk_widget_get_toplevel(b);
        if (GTK_IS_DIALOG(topo)) gtk_dialog_response(GTK_DIALOG(topo), resposta);
      });
      gtk_box_pack_start(GTK_BOX(lista), b, FALSE, FALSE, 0);
    }
    return lista;
  };
  std::vector<BotaoDoDialogo> cancelar{{t("Cancelar"), GTK_RESPONSE_CANCEL, "mensagens-encaminhar-cancelar", false}};
  auto escolhaDoDestino = dialogoComCustodia(c, textoAcaoMensagem("Enviar uma cópia para"),
                                             "mensagens-dialogo-encaminhar", construirLista, cancelar);
  const std::optional<int> escolhido = co_await std::move(escolhaDoDestino);
  if (!escolhido || *escolhido < 1 || *escolhido > static_cast<int>(destinos.size())) co_return;
  if (!montada(c) || !c->sessaoAtual()) co_return;
  const DestinoDaConversa destino = destinos[static_cast<std::size_t>(*escolhido - 1)];
  const std::string corpo = destino.nome + "\n\n" + m.previa();
  auto construirConfirmacao = [corpo] {
    GtkWidget* l = gtk_label_new(corpo.c_str());
    nomear(l, "mensagens-encaminhar-previa", corpo);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_lines(GTK_LABEL(l), 8);
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 50);
    return l;
  };
  std::vector<BotaoDoDialogo> botoes{
      {t("Cancelar"), GTK_RESPONSE_CANCEL, "mensagens-encaminhar-nao", false},
      {textoAcaoMensagem("Encaminhar"), GTK_RESPONSE_ACCEPT, "mensagens-encaminhar-sim", true}};
  auto confirmacao = dialogoComCustodia(c, textoAcaoMensagem("Encaminhar esta cópia?"),
                                        "mensagens-dialogo-encaminhar-confirmar", construirConfirmacao, botoes);
  const std::optional<int> sim = co_await std::move(confirmacao);
  if (sim != GTK_RESPONSE_ACCEPT) co_return;
  std::function<base::Tarefa<void>()> acao = [c, id = m.id, capacidade = destino.capacidade]() -> base::Tarefa<void> {
    auto t = c->controle->encaminhar(id, capacidade);
    const EnvioDaConversa envio = co_await std::move(t);
    // Custody lost meanwhile: the outcome belongs to a view that is gone.
    if (montada(c) && c->sessaoAtual()) c->avisar(avisoDoEncaminhamento(envio));
  };
  auto executar = executarAcaoSite(c, std::move(acao));
  co_await std::move(executar);
}

base::Tarefa<void> fixar(Contexto c, MensagemMsg m) {
  if (m.contaId != c->caixaId || m.conversaId != c->conversaId || !montada(c) || !c->sessaoAtual()) co_return;
  const bool jaFixada = c->conversa && c->conversa->fixadaLocal == m.id;
  try {
    auto t = c->controle->fixar(jaFixada ? std::string() : m.id);
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    avisarFalha(c);
  }
}

base::Tarefa<void> editarEtiquetas(Contexto c) {
  if (!montada(c) || !c->sessaoAtual()) co_return;
  std::vector<std::string> atuais;
  if (c->caixaId.starts_with("site:")) {
    if (c->conversa) atuais = c->conversa->etiquetas;
  } else {
    atuais = c->operacional().etiquetas;
  }
  std::string inicial;
  for (const auto& e : atuais) inicial += (inicial.empty() ? "" : ", ") + e;
  auto texto = std::make_shared<std::string>(inicial);
  auto construir = [texto] {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget* campo = gtk_entry_new();
    nomear(campo, "mensagens-etiquetas-campo", t("Etiquetas"));
    gtk_entry_set_text(GTK_ENTRY(campo), texto->c_str());
    gtk_entry_set_placeholder_text(GTK_ENTRY(campo), t("vip, orçamento, pós-venda"));
    gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
    g_signal_connect_data(
        campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
          *static_cast<std::shared_ptr<std::string>*>(d)->get() = gtk_entry_get_text(GTK_ENTRY(e));
        }),
        new std::shared_ptr<std::string>(texto),
        [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<std::string>*>(d); }, G_CONNECT_DEFAULT);
    gtk_box_pack_start(GTK_BOX(caixa), campo, FALSE, FALSE, 0);
    GtkWidget* ajuda = gtk_label_new(t("Separe por vírgula. As regras do Atendente IA podem usar etiquetas."));
    gtk_widget_set_name(ajuda, "mensagens-etiquetas-ajuda");
    gtk_label_set_xalign(GTK_LABEL(ajuda), 0);
    gtk_label_set_line_wrap(GTK_LABEL(ajuda), TRUE);
    estilizar(ajuda, "label { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }");
    gtk_box_pack_start(GTK_BOX(caixa), ajuda, FALSE, FALSE, 0);
    return caixa;
  };
  std::vector<BotaoDoDialogo> botoes{{t("Cancelar"), GTK_RESPONSE_CANCEL, "mensagens-etiquetas-cancelar", false},
                                     {t("Salvar"), GTK_RESPONSE_ACCEPT, "mensagens-etiquetas-salvar", true}};
  auto pedido = dialogo(c, t("Etiquetas"), "mensagens-dialogo-etiquetas", construir, botoes, false);
  const std::optional<int> r = co_await std::move(pedido);
  if (r != GTK_RESPONSE_ACCEPT || !montada(c)) co_return;
  try {
    auto t = c->controle->etiquetar(etiquetasDoTexto(*texto));
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    avisarFalha(c);
  }
}

base::Tarefa<void> verificarEnvio(Contexto c, MensagemMsg m) {
  if (!montada(c) || !c->sessaoAtual() || !c->siteChatwoot()) co_return;
  std::function<base::Tarefa<void>()> acao = [c, id = m.id]() -> base::Tarefa<void> {
    auto t = c->controle->verificarEnvio(id);
    co_await std::move(t);
    if (montada(c) && c->sessaoAtual() && c->recarregarEEsperar) {
      auto r = c->recarregarEEsperar();
      co_await std::move(r);
    }
  };
  auto executar = executarAcaoSite(c, std::move(acao));
  co_await std::move(executar);
}

base::Tarefa<void> executarAcaoSite(Contexto c, std::function<base::Tarefa<void>()> acao) {
  if (!acao || !montada(c) || c->ocupada || !c->sessaoAtual()) co_return;
  c->ocupada = true;
  refazer(c);
  try {
    auto t = acao();
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    avisarFalha(c);
  }
  if (montada(c) && c->sessaoAtual()) {
    c->ocupada = false;
    refazer(c);
  }
}

base::Tarefa<void> mostrarFixada(Contexto c, MensagemMsg m) {
  const std::string previa = m.previa();
  auto construir = [previa] {
    GtkWidget* l = gtk_label_new(previa.c_str());
    nomear(l, "mensagens-fixada-texto", previa);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_selectable(GTK_LABEL(l), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 60);
    return l;
  };
  std::vector<BotaoDoDialogo> botoes{{t("Fechar"), GTK_RESPONSE_CLOSE, "mensagens-fixada-fechar", true}};
  auto d = dialogoComCustodia(c, textoAcaoMensagem("Fixada neste aparelho"), "mensagens-dialogo-fixada", construir,
                              botoes);
  co_await std::move(d);
}

} // namespace zerezi::conversa_mensagens
