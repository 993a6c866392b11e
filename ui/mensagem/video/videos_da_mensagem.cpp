#include "ui/mensagem/video/videos_da_mensagem.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/video/cliente_do_video.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "app/janela/navegador.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/mensagem/midias/transparencia_midia.hpp"
#include "ui/mensagem/video/player_de_video.hpp"
#include "ui/mensagem/video/video_gerado.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

namespace zerezi {

namespace {

// Saving, sharing and the media note of the other media screens.
OpcoesDoCartaoDoVideo opcoesDoCartao(AppState& estado) {
  OpcoesDoCartaoDoVideo o;
  o.baixar = [&estado](GtkWidget* origem, const std::string& caminho, const std::string& mime,
                       const std::string& nome) {
    base::disparar(baixarArquivo(estado, origem, caminho, mime, nome), "baixar o vídeo");
  };
  o.compartilhar = [&estado](GtkWidget* origem, const std::string& caminho, const std::string& mime,
                             const std::string& nome) {
    base::disparar(compartilharArquivo(estado, origem, caminho, mime, nome), "compartilhar o vídeo");
  };
  o.transparencia = [&estado](bool ativa, std::optional<double> posicao, std::optional<double> estimativa) {
    // The note's link leads to the customisation hub's connections, once it exists.
    std::function<void()> aoConectar;
    if (PaginasDosAjustes::tem("personalizar-conexoes"))
      aoConectar = [&estado] {
        if (Navegador* n = Navegador::raiz())
          abrirTela(
              "personalizar", [&estado] { return PaginasDosAjustes::criar("personalizar-conexoes", estado, false); },
              *n, DestinoDoTrilho::personalizar);
      };
    return TransparenciaDaMidia(ativa, posicao, estimativa, std::move(aoConectar));
  };
  return o;
}

} // namespace

void videosDaMensagem(GtkBox* coluna, AppState& estado, const Message& m) {
  for (const auto& p : m.parts) {
    if (p.type() != "video_gerado") continue;
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(caixa, ("cartao-video-" + p.text().value_or("")).c_str());
    gtk_widget_set_halign(caixa, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(caixa), CartaoDoVideo(estado, m, p, opcoesDoCartao(estado)), FALSE, FALSE, 0);
    gtk_box_pack_start(coluna, caixa, FALSE, FALSE, 4);
  }
  for (const auto& p : m.parts) {
    if (p.type() != "doc" || !p.mime() || !p.mime()->starts_with("video/") || !p.path() || p.path()->empty()) continue;
    const bool doJob = std::any_of(m.parts.begin(), m.parts.end(), [&](const ContentPart& v) {
      return v.type() == "video_gerado" && p.nome() == nomeDoVideoGerado(v.text().value_or(""));
    });
    if (doJob) continue;
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(caixa, ("video-doc-" + *p.path()).c_str());
    gtk_widget_set_halign(caixa, GTK_ALIGN_START);
    gtk_widget_set_size_request(caixa, 380, -1);
    gtk_box_pack_start(GTK_BOX(caixa), ReprodutorDoVideo(*p.path(), 16.0 / 9.0, p.sensitive()), FALSE, FALSE, 0);
    gtk_box_pack_start(coluna, caixa, FALSE, FALSE, 4);
  }
}

} // namespace zerezi
