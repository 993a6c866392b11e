#include "ui/mensagem/cartoes/caixas.hpp"
#include "ui/mensagem/cartoes/linha_de_acao.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/cartoes/diferenca.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/cartoes/miniaturas_da_acao.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/resposta_visual.hpp"
#include "ui/previa/previa_page.hpp"

namespace zerezi {
namespace {

constexpr int kAlturaDaSaida = 220;

struct EstadoDaLinhaDeAcao {
  GtkWidget* raiz = nullptr;
  std::optional<AcaoDaIa> acao;
  bool abertaInicial = false;
  bool aberta = false;
  std::shared_ptr<int> vida = std::make_shared<int>(0);
};

EstadoDaLinhaDeAcao* linhaDeAcaoDe(GtkWidget* w) {
  return static_cast<EstadoDaLinhaDeAcao*>(g_object_get_data(G_OBJECT(w), "linha-de-acao"));
}

bool expansivel(const AcaoDaIa& a) {
  return !base::aparar(a.detalhe()).empty() || !base::aparar(a.saida()).empty() || !base::aparar(a.diff()).empty();
}

GtkWidget* textoMono(const std::string& texto, const char* nome, bool erro) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  adicionarClasse(l, "monoespacado");
  if (erro) adicionarClasse(l, "texto-com-erro");
  return l;
}

std::string semEspacoNoFim(std::string s) {
  while (!s.empty() && g_ascii_isspace(s.back())) s.pop_back();
  return s;
}

base::Tarefa<void> testar(std::weak_ptr<int> vida, GtkWidget* botao, std::string caminho) {
  std::string falha;
  try {
    co_await previa_page::testarNoDestinoPadrao(botao, caminho);
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (falha.empty() || vida.expired()) co_return;
  AvisoNoTopo aviso;
  aviso.texto = std::string(t("Não consegui abrir o arquivo.")) + " " + falha;
  avisarNoTopo(botao, std::move(aviso));
}

void aoTestar(GtkButton* b, gpointer d) {
  EstadoDaLinhaDeAcao* l = static_cast<EstadoDaLinhaDeAcao*>(d);
  if (!l->acao) return;
  const std::string caminho = base::aparar(l->acao->detalhe());
  if (!g_file_test(caminho.c_str(), G_FILE_TEST_IS_REGULAR)) {
    AvisoNoTopo aviso;
    aviso.texto = t("Arquivo não está disponível neste aparelho.");
    avisarNoTopo(GTK_WIDGET(b), std::move(aviso));
    return;
  }
  base::disparar(testar(l->vida, GTK_WIDGET(b), caminho), "testar o arquivo no navegador");
}

void desenharLinhaDeAcao(EstadoDaLinhaDeAcao* l);

void aoAlternar(GtkButton*, gpointer d) {
  EstadoDaLinhaDeAcao* l = static_cast<EstadoDaLinhaDeAcao*>(d);
  if (!l->acao || !expansivel(*l->acao)) return;
  l->aberta = !l->aberta;
  desenharLinhaDeAcao(l);
}

void desenharLinhaDeAcao(EstadoDaLinhaDeAcao* l) {
  limparCaixa(l->raiz);
  const AcaoDaIa& a = *l->acao;
  const bool podeAbrir = expansivel(a);

  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, "cabecalho-da-acao");
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  adicionarClasse(botao, "linha-de-acao");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(linha), IconeDeAtividade({.ferramenta = a.ferramenta(), .falhou = !a.ok()}), FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(a.rotulo().c_str());
  gtk_widget_set_name(rotulo, "rotulo-da-acao");
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  adicionarClasse(rotulo, a.ok() ? "dim-label" : "texto-com-erro");
  gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
  if (GtkWidget* midias = MiniaturasDaAcao(a.midias(), a.rotulo())) gtk_box_pack_start(GTK_BOX(linha), midias, FALSE, FALSE, 0);
  if (!a.diferenca().empty()) gtk_box_pack_start(GTK_BOX(linha), Diferenca(a.diferenca(), false), FALSE, FALSE, 0);
  if (podeAbrir) {
    GtkWidget* seta = gtk_image_new_from_icon_name(l->aberta ? "pan-up-symbolic" : "pan-down-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(seta, l->aberta ? "seta-aberta" : "seta-fechada");
    gtk_box_pack_start(GTK_BOX(linha), seta, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(botao), linha);
  gtk_widget_set_tooltip_text(botao, a.rotulo().c_str());
  g_signal_connect(botao, "clicked", G_CALLBACK(aoAlternar), l);
  gtk_box_pack_start(GTK_BOX(l->raiz), botao, FALSE, FALSE, 0);

  if (l->aberta && podeAbrir) {
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_name(corpo, "corpo-da-acao");
    adicionarClasse(corpo, "corpo-com-regua");
    if (!base::aparar(a.detalhe()).empty())
      gtk_box_pack_start(GTK_BOX(corpo), textoMono(cartoes::caminhoDeAreaParaExibicao(a.detalhe()), "detalhe-da-acao", false),
                         FALSE, FALSE, 0);
    if (!base::aparar(a.diff()).empty()) gtk_box_pack_start(GTK_BOX(corpo), DiffColorido(a.diff()), FALSE, FALSE, 0);
    if (!base::aparar(a.saida()).empty()) {
      GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_widget_set_name(rolagem, "saida-da-acao");
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
      gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
      gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), kAlturaDaSaida);
      gtk_container_add(GTK_CONTAINER(rolagem),
                        textoMono(cartoes::caminhoDeAreaParaExibicao(semEspacoNoFim(a.saida())), "texto-da-saida", !a.ok()));
      gtk_box_pack_start(GTK_BOX(corpo), rolagem, FALSE, FALSE, 0);
    }
    if (cartoes::podeTestar(a, chat_page::acaoEhEdicaoDeArquivo(a))) {
      // The in-app preview is not offered here: only the browser.
      GtkWidget* testar = gtk_button_new_with_label(t("Testar no navegador"));
      gtk_widget_set_name(testar, "testar-no-navegador");
      gtk_widget_set_halign(testar, GTK_ALIGN_START);
      g_signal_connect(testar, "clicked", G_CALLBACK(aoTestar), l);
      gtk_box_pack_start(GTK_BOX(corpo), testar, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(l->raiz), corpo, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(l->raiz);
}

} // namespace

GtkWidget* LinhaDeAcao(const EntradasDaLinhaDeAcao& e) {
  auto* l = new EstadoDaLinhaDeAcao;
  l->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(l->raiz, "linha-de-acao");
  g_object_set_data_full(G_OBJECT(l->raiz), "linha-de-acao", l,
                         [](gpointer d) { delete static_cast<EstadoDaLinhaDeAcao*>(d); });
  l->acao = *e.acao;
  l->abertaInicial = l->aberta = e.abertaInicial;
  desenharLinhaDeAcao(l);
  return l->raiz;
}

void atualizarLinhaDeAcao(GtkWidget* w, const EntradasDaLinhaDeAcao& e) {
  EstadoDaLinhaDeAcao* l = linhaDeAcaoDe(w);
  if (!l || !e.acao) return;
  const bool mesma = l->acao && *l->acao == *e.acao;
  const bool mudouFlag = e.abertaInicial != l->abertaInicial;
  if (mudouFlag) l->aberta = l->abertaInicial = e.abertaInicial;
  if (mesma && !mudouFlag) return;
  l->acao = *e.acao;
  desenharLinhaDeAcao(l);
}

} // namespace zerezi
