#include "ui/mensagem/cartoes/caixas.hpp"
#include "ui/mensagem/cartoes/cartao_de_tarefa.hpp"
#include "ui/mensagem/cartoes/cartao_de_tarefa_privado.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "app/chat/cartoes/conteudo_da_tarefa.hpp"
#include "core/memoria_projeto/estado_das_sanfonas.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/cartoes/linha_de_bloco.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/resposta_visual.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

struct EstadoDoCartaoDeTarefa {
  GtkWidget* raiz = nullptr;
  bool vivo = true;
  std::optional<ExecucaoDaTarefa> execucao;
  std::vector<AcaoDaIa> acoes;
  std::string identidade;
  bool transmitindo = false;
  bool souAdmin = false;
  OperacoesDoCartaoDeTarefa operacoes;
  cartoes::EtapaDoCartao etapa;
  bool aberto = false;
};
using Vivo = std::shared_ptr<EstadoDoCartaoDeTarefa>;

Vivo cartaoDeTarefaDe(GtkWidget* w) {
  auto* p = static_cast<Vivo*>(g_object_get_data(G_OBJECT(w), "cartao-de-tarefa"));
  return p ? *p : nullptr;
}

cartoes::EntradaDoConteudo conteudoDe(const EstadoDoCartaoDeTarefa& c) {
  return {.tarefa = &*c.execucao,
          .acoes = &c.acoes,
          .etapaVisual = c.etapa.etapaVisual,
          .conclusaoVista = c.etapa.conclusaoVista,
          .transmitindo = c.transmitindo,
          .identidade = c.identidade,
          .operacoes = {.desfazer = bool(c.operacoes.aoDesfazer),
                        .continuar = bool(c.operacoes.aoContinuar),
                        .cancelarRetomada = bool(c.operacoes.aoCancelarRetomada),
                        .abrirTarefas = bool(c.operacoes.aoAbrirTarefas),
                        .abrirAreaIsolada = bool(c.operacoes.aoAbrirAreaIsolada)},
          .souAdmin = c.souAdmin,
          .ehEdicao = &chat_page::acaoEhEdicaoDeArquivo};
}

GtkWidget* botaoDaTarefa(const char* nome, const std::string& rotulo, const char* papel, int tamanho,
                         const char* classe, std::function<void()> aoClicar) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome);
  GtkWidget* icone = gtk_image_new_from_icon_name(nomeDoIcone(papel), GTK_ICON_SIZE_BUTTON);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), tamanho);
  gtk_button_set_image(GTK_BUTTON(b), icone);
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  if (classe) adicionarClasse(b, classe);
  else gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_widget_set_halign(b, GTK_ALIGN_START);
  auto* f = new std::function<void()>(std::move(aoClicar));
  g_signal_connect_data(
      b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }), f,
      +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags(0));
  return b;
}

void avisarNaTarefa(const Vivo& c, std::string texto) {
  if (!c->vivo) return;
  avisarNoTopo(c->raiz, AvisoNoTopo{.texto = std::move(texto)});
}

// Every step checks the card is still shown; a failure is one notice.
base::Tarefa<void> desfazer(Vivo c) {
  std::string texto;
  try {
    texto = co_await c->operacoes.aoDesfazer();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    texto = e.what();
  }
  avisarNaTarefa(c, std::move(texto));
}

base::Tarefa<void> cancelarRetomada(Vivo c) {
  try {
    co_await c->operacoes.aoCancelarRetomada();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    avisarNaTarefa(c, e.what());
  }
}

void confirmarDesfazer(const Vivo& c) {
  std::weak_ptr<EstadoDoCartaoDeTarefa> fraco = c;
  perguntar(c->raiz, "confirmar-desfazer", t("Desfazer alterações deste turno?"), cartoes::textoDeDesfazer(*c->execucao),
            t("Cancelar"), t("Desfazer"), "undo", [fraco](bool sim) {
              auto c = fraco.lock();
              if (!sim || !c || !c->vivo || !c->operacoes.aoDesfazer) return;
              base::disparar(desfazer(c), "desfazer as alterações do turno");
            });
}

void confirmarCancelamento(const Vivo& c) {
  std::weak_ptr<EstadoDoCartaoDeTarefa> fraco = c;
  perguntar(c->raiz, "confirmar-cancelamento", t("Cancelar a retomada?"),
            std::string(t("Cancelar a retomada não desfaz nenhum arquivo.")) + " " +
                t("O diário e os checkpoints continuam salvos para revisão, mas a tarefa não será continuada "
                  "automaticamente."),
            t("Voltar"), t("Cancelar retomada"), nullptr, [fraco](bool sim) {
              auto c = fraco.lock();
              if (!sim || !c || !c->vivo || !c->operacoes.aoCancelarRetomada) return;
              base::disparar(cancelarRetomada(c), "cancelar a retomada");
            });
}

void desenharCartaoDeTarefa(const Vivo& c);

void alternarCartaoDeTarefa(const Vivo& c) {
  c->aberto = !c->aberto;
  EstadoDasSanfonas::instance().definir(c->identidade, c->aberto);
  desenharCartaoDeTarefa(c);
}

GtkWidget* corpo(const Vivo& c, const cartoes::EntradaDoConteudo& e) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "cartao-tarefa-corpo");
  gtk_widget_set_margin_start(caixa, 26);
  gtk_widget_set_margin_end(caixa, 4);
  gtk_widget_set_margin_bottom(caixa, 8);
  std::weak_ptr<EstadoDoCartaoDeTarefa> fraco = c;
  auto comCartao = [fraco](void (*f)(const Vivo&)) {
    return [fraco, f] {
      if (auto c = fraco.lock(); c && c->vivo) f(c);
    };
  };
  for (auto& item : cartoes::corpoDaTarefa(e)) {
    switch (item.tipo) {
    case cartoes::ItemDoCorpo::Tipo::secao:
      gtk_box_pack_start(GTK_BOX(caixa), SecaoDaTarefa(item.secao), FALSE, FALSE, 0);
      break;
    case cartoes::ItemDoCorpo::Tipo::abrirAreaIsolada:
      gtk_box_pack_start(GTK_BOX(caixa),
                         botaoDaTarefa("abrir-area-isolada", t("Abrir área isolada"), "folder", 16, nullptr,
                                       comCartao([](const Vivo& c) { c->operacoes.aoAbrirAreaIsolada(); })),
                         FALSE, FALSE, 0);
      break;
    case cartoes::ItemDoCorpo::Tipo::desfazer:
      gtk_box_pack_start(GTK_BOX(caixa),
                         botaoDaTarefa("desfazer-turno", t("Desfazer alterações deste turno"), "undo", 17,
                                       "botao-contornado", comCartao(confirmarDesfazer)),
                         FALSE, FALSE, 0);
      break;
    case cartoes::ItemDoCorpo::Tipo::retomada: {
      GtkWidget* linha = gtk_flow_box_new();
      gtk_widget_set_name(linha, "botoes-de-retomada");
      gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(linha), GTK_SELECTION_NONE);
      gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(linha), 8);
      gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(linha), 8);
      gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(linha), FALSE);
      gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(linha), 3);
      if (item.retomada.continuar)
        gtk_container_add(GTK_CONTAINER(linha),
                          botaoDaTarefa("continuar-com-seguranca", t("Continuar com segurança"), "play", 18,
                                        "suggested-action",
                                        comCartao([](const Vivo& c) { c->operacoes.aoContinuar(); })));
      gtk_container_add(GTK_CONTAINER(linha),
                        botaoDaTarefa("revisar-diario", t("Revisar diário"), "fact-check", 17, "botao-contornado",
                                      comCartao([](const Vivo& c) { mostrarDiario(c->raiz, *c->execucao); })));
      if (item.retomada.cancelar)
        gtk_container_add(GTK_CONTAINER(linha), botaoDaTarefa("cancelar-retomada", t("Cancelar retomada"), "close", 17,
                                                              nullptr, comCartao(confirmarCancelamento)));
      gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
      break;
    }
    }
  }
  return caixa;
}

void desenharCartaoDeTarefa(const Vivo& c) {
  limparCaixa(c->raiz);
  const auto e = conteudoDe(*c);
  const auto visual = cartoes::visualDoCabecalho(e);
  EntradasDoIcone icone{.ferramenta = visual.ferramenta, .falhou = visual.falhou, .emCurso = visual.emCurso};
  if (!visual.icone.empty()) icone.icone = visual.icone;
  if (visual.cor) icone.cor = visual.cor;
  std::vector<GtkWidget*> extras;
  std::weak_ptr<EstadoDoCartaoDeTarefa> fraco = c;
  if (c->operacoes.aoAbrirTarefas) {
    GtkWidget* tarefas = gtk_button_new_from_icon_name(nomeDoIcone("checklist"), GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(tarefas, "abrir-plano-da-tarefa");
    gtk_button_set_relief(GTK_BUTTON(tarefas), GTK_RELIEF_NONE);
    gtk_image_set_pixel_size(GTK_IMAGE(gtk_button_get_image(GTK_BUTTON(tarefas))), 15);
    gtk_widget_set_tooltip_text(tarefas, t("Abrir tarefas"));
    atk_object_set_name(gtk_widget_get_accessible(tarefas), t("Abrir tarefas"));
    auto* f = new std::weak_ptr<EstadoDoCartaoDeTarefa>(fraco);
    g_signal_connect_data(
        tarefas, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
          if (auto c = static_cast<std::weak_ptr<EstadoDoCartaoDeTarefa>*>(d)->lock();
              c && c->vivo && c->operacoes.aoAbrirTarefas)
            c->operacoes.aoAbrirTarefas();
        }),
        f, +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<EstadoDoCartaoDeTarefa>*>(d); },
        GConnectFlags(0));
    extras.push_back(tarefas);
  }
  const bool falha = visual.tom == TomDaLinha::falha;
  GtkWidget* cab = LinhaDeBloco({.icone = IconeDeAtividade(icone),
                                 .titulo = cartoes::tituloVisivel(e),
                                 .resumo = cartoes::resumoDaTarefa(e),
                                 .corTitulo = falha ? std::optional(corDeErro(gtk::temaEscuro())) : std::nullopt,
                                 .extras = std::move(extras),
                                 .aberto = c->aberto,
                                 .aoTocar =
                                     [fraco] {
                                       if (auto c = fraco.lock(); c && c->vivo) alternarCartaoDeTarefa(c);
                                     },
                                 .nome = "cartao-tarefa-cabecalho"});
  g_object_set_data(G_OBJECT(cab), "tom", GINT_TO_POINTER(static_cast<int>(visual.tom)));
  gtk_box_pack_start(GTK_BOX(c->raiz), cab, FALSE, FALSE, 0);
  if (c->aberto) gtk_box_pack_start(GTK_BOX(c->raiz), corpo(c, e), FALSE, FALSE, 0);
  gtk_widget_show_all(c->raiz);
}

bool mesmasOperacoes(const OperacoesDoCartaoDeTarefa& a, const OperacoesDoCartaoDeTarefa& b) {
  return bool(a.aoDesfazer) == bool(b.aoDesfazer) && bool(a.aoContinuar) == bool(b.aoContinuar) &&
         bool(a.aoCancelarRetomada) == bool(b.aoCancelarRetomada) && bool(a.aoAbrirTarefas) == bool(b.aoAbrirTarefas) &&
         bool(a.aoAbrirAreaIsolada) == bool(b.aoAbrirAreaIsolada);
}

} // namespace

GtkWidget* CartaoDeTarefa(const EntradasDoCartaoDeTarefa& e) {
  instalarEstiloDosCartoes();
  auto c = std::make_shared<EstadoDoCartaoDeTarefa>();
  c->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(c->raiz, "cartao-tarefa-slim");
  adicionarClasse(c->raiz, "cartao-de-tarefa");
  g_object_set_data_full(G_OBJECT(c->raiz), "cartao-de-tarefa", new Vivo(c), [](gpointer d) {
    auto* p = static_cast<Vivo*>(d);
    (*p)->vivo = false;
    delete p;
  });
  c->execucao = *e.execucao;
  if (e.acoes) c->acoes = *e.acoes;
  c->identidade = e.identidade;
  c->transmitindo = e.transmitindo;
  c->souAdmin = e.souAdmin;
  c->operacoes = e.operacoes;
  c->etapa = cartoes::EtapaDoCartao::de(*e.execucao);
  c->aberto = EstadoDasSanfonas::instance().aberta(c->identidade, false);
  desenharCartaoDeTarefa(c);
  return c->raiz;
}

void atualizarCartaoDeTarefa(GtkWidget* w, const EntradasDoCartaoDeTarefa& e) {
  Vivo c = cartaoDeTarefaDe(w);
  if (!c || !e.execucao) return;
  static const std::vector<AcaoDaIa> kSemAcoes;
  const auto& acoes = e.acoes ? *e.acoes : kSemAcoes;
  const bool igual = c->execucao && *c->execucao == *e.execucao && c->acoes == acoes && c->identidade == e.identidade &&
                     c->transmitindo == e.transmitindo && c->souAdmin == e.souAdmin &&
                     mesmasOperacoes(c->operacoes, e.operacoes);
  c->operacoes = e.operacoes;
  if (igual) return;
  if (c->identidade != e.identidade) c->aberto = EstadoDasSanfonas::instance().aberta(e.identidade, false);
  c->execucao = *e.execucao;
  c->acoes = acoes;
  c->identidade = e.identidade;
  c->transmitindo = e.transmitindo;
  c->souAdmin = e.souAdmin;
  c->etapa.receber(*e.execucao);
  desenharCartaoDeTarefa(c);
}

} // namespace zerezi
