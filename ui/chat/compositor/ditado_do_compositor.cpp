#include "ui/chat/compositor/ditado_do_compositor.hpp"

#include <gtk/gtk.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/entorno/ditado.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

enum class Fase { parado, gravando, transcrevendo };

struct BotaoDoDitado {
  CamposDoDitado campos;
  GtkWidget* botao = nullptr; // nullptr once it went
  GtkWidget* icone = nullptr;
  Fase fase = Fase::parado;
  std::unique_ptr<GravadorDeVoz> gravador;
  base::Ouvivel::Id ouvinte = 0;

  void avisar(const std::string& texto) {
    if (campos.aoAvisar) campos.aoAvisar(texto, true);
  }
  void mostrar() {
    if (!botao) return;
    const bool meu = Ditado::instance().alvo == campos.alvo;
    const bool outroGrava = Ditado::instance().gravando && !meu;
    const char* dica = fase == Fase::gravando        ? t("Parar e transcrever")
                       : fase == Fase::transcrevendo ? t("Transcrevendo…")
                                                     : t("Ditar");
    gtk_image_set_from_icon_name(GTK_IMAGE(icone),
                                 fase == Fase::gravando ? "media-record-symbolic" : "audio-input-microphone-symbolic",
                                 GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(botao, dica);
    atk_object_set_name(gtk_widget_get_accessible(botao), dica);
    GtkStyleContext* ec = gtk_widget_get_style_context(botao);
    if (fase == Fase::gravando) gtk_style_context_add_class(ec, "destructive-action");
    else gtk_style_context_remove_class(ec, "destructive-action");
    gtk_widget_set_sensitive(botao, fase != Fase::transcrevendo && !outroGrava);
  }
};

std::string lerTudo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

base::Tarefa<void> comecar(std::shared_ptr<BotaoDoDitado> b) {
  if (Ditado::instance().gravando) co_return; // another compose box is listening
  auto gravador = std::make_unique<GravadorDeVoz>();
  try {
    const std::string caminho = novoArquivoDeGravacao("ditado-");
    auto iniciar = gravador->iniciar(caminho);
    co_await std::move(iniciar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    b->avisar(std::string(t("Não consegui ouvir o microfone")) + ": " + e.what());
    co_return;
  }
  if (!b->botao) {
    gravador->descartar();
    co_return;
  }
  b->gravador = std::move(gravador);
  b->fase = Fase::gravando;
  Ditado::instance().comecar(b->campos.alvo);
}

base::Tarefa<void> transcrever(std::shared_ptr<BotaoDoDitado> b) {
  b->fase = Fase::transcrevendo;
  std::unique_ptr<GravadorDeVoz> gravador = std::move(b->gravador);
  Ditado::instance().terminar();
  std::string caminho;
  try {
    auto parar = gravador->parar();
    caminho = co_await std::move(parar);
    const std::string audio = lerTudo(caminho);
    apagarGravacao(caminho);
    caminho.clear();
    AppState& app = b->campos.app;
    const ProviderProfile* p = sincronizacaoDaConta(app).syncProvider();
    if (!p) p = provedoresEMotores(app).activeProvider();
    if (!p) throw std::runtime_error(t("nenhum provedor para transcrever"));
    const ProviderProfile perfil = *p;
    auto ler = provedoresEMotores(app).keyOf(perfil.id());
    std::string chave = co_await std::move(ler);
    auto pedir = Ditado::transcrever(perfil, std::move(chave), audio, "ditado.m4a", "audio/mp4");
    const std::string texto = co_await std::move(pedir);
    b->fase = Fase::parado;
    if (b->botao && b->campos.aoDitar) b->campos.aoDitar(texto);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (!caminho.empty()) apagarGravacao(caminho);
    b->fase = Fase::parado;
    if (b->botao) b->avisar(std::string(t("Não consegui transcrever o ditado")) + ": " + e.what());
  }
  b->mostrar();
}

} // namespace

GtkWidget* BotaoDeDitado(CamposDoDitado campos) {
  auto b = std::make_shared<BotaoDoDitado>(BotaoDoDitado{.campos = std::move(campos)});
  b->botao = gtk_button_new();
  gtk_widget_set_name(b->botao, "compositor-ditar");
  gtk_widget_set_valign(b->botao, GTK_ALIGN_CENTER);
  b->icone = gtk_image_new();
  gtk_container_add(GTK_CONTAINER(b->botao), b->icone);
  b->mostrar();
  gtk::aoClicar(b->botao, [fraco = std::weak_ptr<BotaoDoDitado>(b)] {
    auto b = fraco.lock();
    if (!b || !b->botao) return;
    if (b->fase == Fase::parado) base::disparar(comecar(b), "começar a ditar");
    else if (b->fase == Fase::gravando) base::disparar(transcrever(b), "transcrever o ditado");
  });
  // Every compose box follows the one dictation of the process.
  b->ouvinte = Ditado::instance().adicionarOuvinte([fraco = std::weak_ptr<BotaoDoDitado>(b)] {
    if (auto b = fraco.lock()) b->mostrar();
  });
  auto* dono = new std::shared_ptr<BotaoDoDitado>(b);
  g_signal_connect_data(
      b->botao, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        BotaoDoDitado& b = **static_cast<std::shared_ptr<BotaoDoDitado>*>(d);
        b.botao = nullptr;
        if (b.ouvinte) Ditado::instance().removerOuvinte(b.ouvinte);
        b.ouvinte = 0;
        if (b.gravador) {
          b.gravador->descartar();
          b.gravador.reset();
          if (Ditado::instance().alvo == b.campos.alvo) Ditado::instance().terminar();
        }
      }),
      dono, +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<BotaoDoDitado>*>(d); }, GConnectFlags{});
  return b->botao;
}

} // namespace zerezi
