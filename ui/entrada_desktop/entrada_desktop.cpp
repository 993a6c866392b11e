#include "ui/entrada_desktop/entrada_desktop.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <memory>

#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/entrada_desktop/colagem.hpp"
#include "ui/entrada_desktop/no_de_foco.hpp"
#include "ui/entrada_desktop/soltar_arquivos_desktop.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"

namespace zerezi {

namespace {

constexpr const char* kChaveDaEntrada = "zerezi-entrada-desktop";

// Shared with the pastes in flight, which outlive the widget when it goes.
struct Entrada {
  CamposDaEntradaDesktop campos;
  WidgetVivo raiz;
  WidgetVivo foco;
  NoDeFoco::Id teclas = 0;
  gulong colar = 0;
  bool colando = false;
};

bool habilitada(const Entrada& e) { return !e.campos.habilitado || e.campos.habilitado(); }

// On the screen the person looks at: a hidden page of a stack is unmapped.
bool naTela(const Entrada& e) {
  GtkWidget* raiz = e.raiz.get();
  return raiz && gtk_widget_get_mapped(raiz);
}

void avisarFalha(const Entrada& e) {
  GtkWidget* raiz = e.raiz.get();
  if (!raiz) return;
  AvisoNoTopo aviso;
  aviso.texto = t("Não consegui colar o anexo");
  avisarNoTopo(raiz, std::move(aviso));
}

base::Tarefa<void> colar(std::shared_ptr<Entrada> e) {
  e->colando = true;
  const std::string identidade = e->campos.identidade ? e->campos.identidade() : std::string();
  auto valido = [e, identidade] {
    return naTela(*e) && habilitada(*e) && (!e->campos.identidade || e->campos.identidade() == identidade);
  };
  bool falhou = false;
  try {
    auto leitura = lerArquivosDaAreaDeTransferencia();
    std::vector<ArquivoDeEntrada> arquivos = co_await std::move(leitura);
    if (valido()) {
      if (arquivos.empty()) {
        if (GtkWidget* foco = e->foco.get()) {
          auto texto = colarTextoDaAreaDeTransferencia(gtk_text_view_get_buffer(GTK_TEXT_VIEW(foco)), valido);
          co_await std::move(texto);
        }
        if (valido() && e->campos.aoColarTexto) e->campos.aoColarTexto();
      } else if (e->campos.prepararAnexos) {
        auto preparar = e->campos.prepararAnexos(std::move(arquivos));
        co_await std::move(preparar);
      }
      if (valido())
        if (GtkWidget* foco = e->foco.get()) gtk_widget_grab_focus(foco);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& ex) {
    g_debug("[colar] %s", ex.what());
    falhou = true;
  }
  if (falhou) avisarFalha(*e);
  e->colando = false;
}

void comecarAColar(const std::shared_ptr<Entrada>& e) {
  if (e->colando || !habilitada(*e) || !naTela(*e)) return;
  base::disparar(colar(e), "colar na entrada");
}

bool aoTeclar(const std::shared_ptr<Entrada>& e, const GdkEventKey* evento) {
  if (!naTela(*e) || !ehAtalhoDeColar(evento)) return false; // the handlers behind go on
  comecarAColar(e);
  return true; // swallowed even while disabled or pasting
}

// The field's own paste (its context menu, its key binding).
void aoColarDoCampo(GtkWidget* foco, gpointer d) {
  g_signal_stop_emission_by_name(foco, "paste-clipboard");
  comecarAColar(*static_cast<std::shared_ptr<Entrada>*>(d));
}

void soltarEntrada(gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Entrada>*>(d); }

} // namespace

GtkWidget* EntradaDesktop(CamposDaEntradaDesktop campos) {
  auto e = std::make_shared<Entrada>();
  e->campos = std::move(campos);
  std::weak_ptr<Entrada> fraca = e;
  GtkWidget* zona = SoltarArquivosDesktop(CamposDaSoltura{
      .child = e->campos.child,
      .aoSoltar = [fraca](std::vector<ArquivoDeEntrada> arquivos) -> base::Tarefa<void> {
        auto e = fraca.lock();
        if (!e || !e->campos.prepararAnexos) co_return;
        auto preparar = e->campos.prepararAnexos(std::move(arquivos));
        co_await std::move(preparar);
      },
      .habilitado = [fraca] {
        auto e = fraca.lock();
        return e && habilitada(*e) && !e->colando;
      },
      .aoErro = [fraca](const std::string& erro) {
        g_debug("[soltar] %s", erro.c_str());
        if (auto e = fraca.lock()) avisarFalha(*e);
      },
      .alvosInternos = {e->campos.foco},
  });
  e->raiz = WidgetVivo(zona);
  if (e->campos.foco) {
    e->foco = WidgetVivo(e->campos.foco);
    // In front of the node's handler; a menu started later goes in front of it.
    e->teclas = NoDeFoco::de(e->campos.foco).instalar([fraca](const GdkEventKey* evento) {
      auto e = fraca.lock();
      return e && aoTeclar(e, evento);
    });
    e->colar = g_signal_connect_data(e->campos.foco, "paste-clipboard", G_CALLBACK(aoColarDoCampo),
                                     new std::shared_ptr<Entrada>(e), soltarEntrada, GConnectFlags(0));
  }
  // When the wrapper goes before the field, the field gets its own paste back.
  g_object_set_data_full(G_OBJECT(zona), kChaveDaEntrada, new std::shared_ptr<Entrada>(e), [](gpointer d) {
    auto* p = static_cast<std::shared_ptr<Entrada>*>(d);
    if (GtkWidget* foco = (*p)->foco.get()) {
      if (NoDeFoco* no = NoDeFoco::existente(foco)) no->retirar((*p)->teclas);
      if ((*p)->colar) g_signal_handler_disconnect(foco, (*p)->colar);
    }
    delete p;
  });
  return zona;
}

bool colandoEm(GtkWidget* entrada) {
  auto* p = static_cast<std::shared_ptr<Entrada>*>(g_object_get_data(G_OBJECT(entrada), kChaveDaEntrada));
  return p && (*p)->colando;
}

} // namespace zerezi
