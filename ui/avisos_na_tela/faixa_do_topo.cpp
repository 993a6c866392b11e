#include "ui/avisos_na_tela/faixa_do_topo.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "ui/avisos_na_tela/pilha_de_faixas.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;

FaixasDoTopo::Provedor& overlayDoApp() {
  static FaixasDoTopo::Provedor p;
  return p;
}

// A weak pointer kept in `slot`: nulled when the widget is finalized.
void lembrar(GtkWidget*& slot, GtkWidget* w) {
  if (slot == w) return;
  if (slot) g_object_remove_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
  slot = w;
  if (slot) g_object_add_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
}

// An overlay still in use: alive and not being destroyed.
bool montado(GtkWidget* w) { return w && GTK_IS_OVERLAY(w) && !gtk_widget_in_destruction(w); }

} // namespace

FaixaDoAviso::~FaixaDoAviso() {
  if (conteudo_) g_object_unref(conteudo_);
}

void FaixaDoAviso::definirConteudo(GtkWidget* conteudo) {
  if (conteudo) g_object_ref_sink(conteudo);
  if (conteudo_) g_object_unref(conteudo_);
  conteudo_ = conteudo;
}

std::chrono::milliseconds FaixaDoAviso::duracaoNaTela() const { return duracao.value_or(6000ms); }

std::shared_ptr<FaixaDoAviso> FaixaDoAviso::doApp(CamposDoApp c) {
  auto f = std::make_shared<FaixaDoAviso>();
  f->aoAgir = std::move(c.aoAgir);
  f->id = c.id ? *c.id : "app:" + c.texto;
  f->definirConteudo(c.conteudo);
  f->duracao = c.duracao;
  f->icone = std::move(c.icone);
  f->rotuloDaAcao = std::move(c.rotuloDaAcao);
  f->texto = std::move(c.texto);
  f->tom = c.tom;
  f->persistente = c.persistente;
  return f;
}

FaixasDoTopo& FaixasDoTopo::instance() {
  static FaixasDoTopo* f = new FaixasDoTopo();
  return *f;
}

void FaixasDoTopo::instalar(Provedor p) { overlayDoApp() = std::move(p); }

GtkWidget* FaixasDoTopo::sobreposicao() {
  auto& p = overlayDoApp();
  GtkWidget* o = p ? p() : nullptr;
  return montado(o) ? o : nullptr;
}

void FaixasDoTopo::usarRelogio(Agora agora) { agora_ = std::move(agora); }

FaixaDoAviso::Relogio::time_point FaixasDoTopo::agora() const {
  return agora_ ? agora_() : FaixaDoAviso::Relogio::now();
}

void FaixasDoTopo::mostrar(FaixaCompartilhada aviso, GtkWidget* overlay) {
  if (!aviso) return;
  if (!montado(overlay)) overlay = sobreposicao();
  std::vector<FaixaCompartilhada> lista = avisos_;
  const auto igual = std::find_if(lista.begin(), lista.end(), [&](const auto& a) { return a->id == aviso->id; });
  if (igual != lista.end()) {
    aviso->vezes = (*igual)->vezes + 1;
    lista.erase(igual);
  }
  lista.insert(lista.begin(), std::move(aviso));
  while (lista.size() > kMaximo) lista.pop_back();
  publicar(std::move(lista));
  garantirEntrada(overlay);
}

void FaixasDoTopo::garantirEntrada(GtkWidget* overlay) {
  if (!overlay) overlay = overlay_;
  if (!montado(overlay) || avisos_.empty()) return;
  // Every call puts the stack back on top of what opened on the overlay
  // since; on the same overlay its strips stay as they are.
  if (entrada_ && overlay == overlay_ && !gtk_widget_in_destruction(entrada_)) {
    gtk_overlay_reorder_overlay(GTK_OVERLAY(overlay), entrada_, -1);
  } else {
    tirarEntrada();
    GtkWidget* pilha = PilhaDeFaixas(*this, geracao_);
    lembrar(entrada_, pilha);
    lembrar(overlay_, overlay);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), pilha);
    gtk_widget_show(pilha);
  }
  bool armou = false;
  for (auto& a : avisos_) {
    if (!a->expiraEm && !a->persistente) {
      a->expiraEm = agora() + a->duracaoNaTela();
      armou = true;
    }
  }
  if (armou) publicar(avisos_);
}

void FaixasDoTopo::tirarEntrada() {
  ++geracao_;
  GtkWidget* pilha = entrada_;
  lembrar(entrada_, nullptr);
  lembrar(overlay_, nullptr);
  if (pilha) gtk_widget_destroy(pilha);
}

void FaixasDoTopo::_pilhaDesmontada(int geracao) {
  if (geracao != geracao_) return;
  // The overlay itself went away: so did every notice on it.
  lembrar(entrada_, nullptr);
  lembrar(overlay_, nullptr);
  publicar({});
}

void FaixasDoTopo::dispensar(const FaixaDoAviso* aviso) {
  std::vector<FaixaCompartilhada> lista;
  bool achou = false;
  for (const auto& a : avisos_) {
    if (a.get() == aviso) achou = true;
    else lista.push_back(a);
  }
  if (!achou) return;
  publicar(std::move(lista));
  if (avisos_.empty()) tirarEntrada();
}

void FaixasDoTopo::dispensarAvisosDoApp() {
  const std::vector<FaixaCompartilhada> copia = avisos_;
  for (const auto& a : copia)
    if (a->ehDoApp()) dispensar(a.get());
}

void FaixasDoTopo::segurar(const FaixaDoAviso* aviso) {
  for (auto& a : avisos_) {
    if (a.get() != aviso || !a->ehDoApp()) continue;
    a->expiraEm.reset();
    publicar(avisos_);
    return;
  }
}

void FaixasDoTopo::soltar(const FaixaDoAviso* aviso) {
  for (auto& a : avisos_) {
    if (a.get() != aviso || !a->ehDoApp()) continue;
    armar(*a);
    return;
  }
}

void FaixasDoTopo::armar(FaixaDoAviso& aviso) {
  if (!aviso.persistente) aviso.expiraEm = agora() + aviso.duracaoNaTela();
  publicar(avisos_);
}

void FaixasDoTopo::publicar(std::vector<FaixaCompartilhada> lista) {
  avisos_ = std::move(lista);
  mudancas_.notifyListeners();
}

GtkWidget* FaixasDoTopo::faixaDe(const FaixaDoAviso* aviso) const {
  return entrada_ ? faixaNaPilha(entrada_, aviso) : nullptr;
}

} // namespace zerezi
