#include "ui/mensagem/cartoes/caixas.hpp"
#include "ui/mensagem/cartoes/cartao_de_ferramentas.hpp"

#include <gtk/gtk.h>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "core/memoria_projeto/estado_das_sanfonas.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/cartoes/linha_de_acao.hpp"
#include "ui/mensagem/cartoes/linha_de_bloco.hpp"
#include "ui/mensagem/cartoes/linha_em_curso.hpp"
#include "ui/mensagem/cartoes/miniaturas_da_acao.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

struct EstadoDoCartaoDeFerramentas {
  const Store* store = nullptr;
  GtkWidget* raiz = nullptr;
  GtkWidget* cabecalho = nullptr;
  GtkWidget* corpo = nullptr; // present only while open
  bool aberto = false;
  std::string chave;
  std::vector<AcaoDaIa> acoes;
  std::vector<std::string> emCurso;
  std::optional<std::pair<std::string, std::int64_t>> escrevendo;
  std::string assinaturaDoCabecalho;
};

EstadoDoCartaoDeFerramentas* cartaoDeFerramentasDe(GtkWidget* w) {
  return static_cast<EstadoDoCartaoDeFerramentas*>(g_object_get_data(G_OBJECT(w), "cartao-de-ferramentas"));
}

void desenharCartaoDeFerramentas(EstadoDoCartaoDeFerramentas* c);

void alternarCartaoDeFerramentas(EstadoDoCartaoDeFerramentas* c) {
  c->aberto = !c->aberto;
  EstadoDasSanfonas::instance().definir(c->chave, c->aberto);
  desenharCartaoDeFerramentas(c);
}

void desenharCabecalho(EstadoDoCartaoDeFerramentas* c) {
  const auto cab = cartoes::cabecalhoDasFerramentas(c->acoes, c->emCurso, c->aberto);
  std::vector<MidiaDaAcao> midias;
  if (!c->aberto)
    for (const auto& a : c->acoes) midias.insert(midias.end(), a.midias().begin(), a.midias().end());
  std::string assinatura = cab.titulo + '\x1F' + cab.detalhe + '\x1F' + cab.ferramentaDoIcone + '\x1F' +
                           (cab.iconeEmCurso ? "1" : "0") + (cab.detalheDeErro ? "1" : "0") + (c->aberto ? "1" : "0") +
                           '\x1F' + std::to_string(midias.size());
  if (c->cabecalho && assinatura == c->assinaturaDoCabecalho) return;
  c->assinaturaDoCabecalho = std::move(assinatura);
  if (c->cabecalho) gtk_widget_destroy(c->cabecalho);
  std::vector<GtkWidget*> finais;
  if (GtkWidget* m = MiniaturasDaAcao(midias, cab.titulo)) finais.push_back(m);
  c->cabecalho = LinhaDeBloco({.icone = IconeDeAtividade({.ferramenta = cab.ferramentaDoIcone, .emCurso = cab.iconeEmCurso}),
                               .titulo = cab.titulo,
                               .resumo = cab.detalhe,
                               .corResumo = cab.detalheDeErro ? std::optional(corDeErro(gtk::temaEscuro())) : std::nullopt,
                               .extras = std::move(finais),
                               .aberto = c->aberto,
                               .aoTocar = [c] { alternarCartaoDeFerramentas(c); }});
  gtk_box_pack_start(GTK_BOX(c->raiz), c->cabecalho, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(c->raiz), c->cabecalho, 0);
  gtk_widget_show_all(c->cabecalho);
}

// Rows and lines are kept by place, so an open row stays open and a count
// goes on from where it is while the group grows.
void desenharCorpo(EstadoDoCartaoDeFerramentas* c) {
  if (!c->aberto) {
    if (c->corpo) gtk_widget_destroy(c->corpo);
    c->corpo = nullptr;
    return;
  }
  if (!c->corpo) {
    c->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(c->corpo, "corpo-do-cartao");
    adicionarClasse(c->corpo, "corpo-com-regua");
    gtk_box_pack_start(GTK_BOX(c->raiz), c->corpo, FALSE, FALSE, 0);
  }
  auto atuais = filhosDaCaixa(c->corpo);
  const std::size_t quantos = c->acoes.size() + c->emCurso.size();
  for (std::size_t i = 0; i < quantos; ++i) {
    const bool ehAcao = i < c->acoes.size();
    GtkWidget* existente = i < atuais.size() ? atuais[i] : nullptr;
    const char* tipo = ehAcao ? "linha-de-acao" : "linha-em-curso";
    if (existente && std::string(gtk_widget_get_name(existente)) != tipo) {
      for (std::size_t j = i; j < atuais.size(); ++j) gtk_widget_destroy(atuais[j]);
      atuais.resize(i);
      existente = nullptr;
    }
    if (ehAcao) {
      EntradasDaLinhaDeAcao e{&c->acoes[i], false};
      if (existente) atualizarLinhaDeAcao(existente, e);
      else gtk_box_pack_start(GTK_BOX(c->corpo), LinhaDeAcao(e), FALSE, FALSE, 0);
    } else {
      EntradasDaLinhaEmCurso e{c->emCurso[i - c->acoes.size()], c->escrevendo};
      if (existente) atualizarLinhaEmCurso(existente, e);
      else gtk_box_pack_start(GTK_BOX(c->corpo), LinhaEmCurso(e), FALSE, FALSE, 0);
    }
  }
  for (std::size_t j = quantos; j < atuais.size(); ++j) gtk_widget_destroy(atuais[j]);
  gtk_widget_show(c->corpo);
}

void desenharCartaoDeFerramentas(EstadoDoCartaoDeFerramentas* c) {
  desenharCabecalho(c);
  desenharCorpo(c);
}

void receber(EstadoDoCartaoDeFerramentas* c, const EntradasDoCartaoDeFerramentas& e) {
  c->acoes = e.acoes ? *e.acoes : std::vector<AcaoDaIa>{};
  c->emCurso = e.emCurso;
  c->escrevendo = e.emCurso.empty() ? std::nullopt : e.escrevendo;
}

} // namespace

GtkWidget* CartaoDeFerramentas(const Store& store, const EntradasDoCartaoDeFerramentas& e) {
  auto* c = new EstadoDoCartaoDeFerramentas;
  c->store = &store;
  c->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(c->raiz, "cartao-de-ferramentas");
  adicionarClasse(c->raiz, "cartao-de-ferramentas");
  gtk_widget_set_margin_top(c->raiz, 4);
  gtk_widget_set_margin_bottom(c->raiz, 2);
  g_object_set_data_full(G_OBJECT(c->raiz), "cartao-de-ferramentas", c,
                         [](gpointer d) { delete static_cast<EstadoDoCartaoDeFerramentas*>(d); });
  c->chave = e.chave;
  c->aberto = EstadoDasSanfonas::instance().aberta(c->chave, cartoes::ferramentasAbertasPorPadrao(store));
  receber(c, e);
  desenharCartaoDeFerramentas(c);
  gtk_widget_show(c->raiz);
  return c->raiz;
}

void atualizarCartaoDeFerramentas(GtkWidget* w, const EntradasDoCartaoDeFerramentas& e) {
  EstadoDoCartaoDeFerramentas* c = cartaoDeFerramentasDe(w);
  if (!c) return;
  if (e.chave != c->chave) {
    c->chave = e.chave;
    c->aberto = EstadoDasSanfonas::instance().aberta(c->chave, cartoes::ferramentasAbertasPorPadrao(*c->store));
  }
  receber(c, e);
  desenharCartaoDeFerramentas(c);
}

std::string escopoDaSanfona(const std::string& mensagemId, std::size_t grupo) {
  return mensagemId + "#ferramentas-" + std::to_string(grupo);
}

} // namespace zerezi
