#include "ui/projeto_painel/visualizador_arquivo.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "core/area_trabalho/area_trabalho.hpp"
#include "core/area_trabalho/visualizadores_de_arquivo.hpp"
#include "core/documentos/documentos.hpp"
#include "data/registros/web_source.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/corpo/pedaco_markdown.hpp"
#include "ui/galeria/paginas_da_galeria.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace visualizador_arquivo {

TipoDeVisualizacao tipoDe(const std::string& nome) {
  const std::string ext = Documentos::extensaoDe(nome);
  static constexpr const char* kImagens[] = {"png", "jpg", "jpeg", "gif", "webp", "bmp", "svg", "ico"};
  static constexpr const char* kDocumentos[] = {"docx", "xlsx", "pptx", "odt", "ods", "odp", "doc", "xls", "ppt", "rtf"};
  if (std::any_of(std::begin(kImagens), std::end(kImagens), [&](const char* e) { return ext == e; }))
    return TipoDeVisualizacao::imagem;
  if (ext == "pdf") return TipoDeVisualizacao::pdf;
  if (ext == "md" || ext == "markdown") return TipoDeVisualizacao::markdown;
  if (std::any_of(std::begin(kDocumentos), std::end(kDocumentos), [&](const char* e) { return ext == e; }))
    return TipoDeVisualizacao::documento;
  return TipoDeVisualizacao::texto;
}

} // namespace visualizador_arquivo

namespace {

GtkWidget* textoDoVisualizador(const std::string& texto) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  GtkWidget* v = gtk_text_view_new();
  gtk_widget_set_name(v, "visualizador-texto");
  gtk_text_view_set_editable(GTK_TEXT_VIEW(v), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(v), TRUE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(v), 8);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)), texto.data(), static_cast<int>(texto.size()));
  gtk_container_add(GTK_CONTAINER(rolagem), v);
  return rolagem;
}

// The chat's own Markdown drawing, read-only; the piece lives as long as its page.
GtkWidget* markdownDoVisualizador(const std::string& texto, const std::string& identidade) {
  auto contexto = std::make_shared<ContextoDoMarkdown>();
  contexto->identidade = "visualizador:" + identidade;
  auto* pedaco = new VistaDoPedaco(contexto, "0");
  std::map<std::string, int> contagens;
  pedaco->mostrar(texto, false, contagens);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "visualizador-markdown");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* margem = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_start(margem, 16);
  gtk_widget_set_margin_end(margem, 16);
  gtk_widget_set_margin_top(margem, 12);
  gtk_widget_set_margin_bottom(margem, 12);
  gtk_box_pack_start(GTK_BOX(margem), pedaco->widget(), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(rolagem), margem);
  g_object_set_data_full(G_OBJECT(rolagem), "zerezi-visualizador-markdown", pedaco,
                         [](gpointer d) { delete static_cast<VistaDoPedaco*>(d); });
  return rolagem;
}

// Up to 5 MiB of the file, made valid UTF-8; none when it cannot be read.
std::optional<std::string> lerTextoDoVisualizador(const std::string& caminho) {
  constexpr std::streamsize kTeto = 5 << 20;
  std::ifstream in(caminho, std::ios::binary);
  if (!in) return std::nullopt;
  std::string s(static_cast<std::size_t>(kTeto), '\0');
  in.read(s.data(), kTeto);
  s.resize(static_cast<std::size_t>(in.gcount()));
  gchar* valido = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  std::string r(valido);
  g_free(valido);
  return r;
}

struct Visualizador {
  AppState& estado;
  std::string chave;
  GtkWidget* raiz = nullptr;
  GtkWidget* abas = nullptr;
  base::EscopoDeTarefas escopo;
  base::Ouvivel::Id ouvinte = 0;
  std::string desenhado; // the tabs last drawn
  bool mudando = false;

  GtkWidget* conteudoDe(const area_trabalho::ArquivoVisualizavel& f) {
    using visualizador_arquivo::TipoDeVisualizacao;
    if (f.caminhoLocal.empty()) return textoDoVisualizador(f.texto.value_or(""));
    switch (visualizador_arquivo::tipoDe(f.nome)) {
    case TipoDeVisualizacao::imagem: return galeria::paginaDeImagem(f.caminhoLocal, 1.0, {});
    case TipoDeVisualizacao::pdf: return galeria::paginaDePdf(f.caminhoLocal, {});
    case TipoDeVisualizacao::documento: {
      GtkWidget* lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_box_pack_start(GTK_BOX(lugar), galeria::spinnerDaGaleria(), TRUE, TRUE, 0);
      escopo.disparar(
          [](GtkWidget* lugar, std::string caminho) -> base::Tarefa<void> {
            gtk::WidgetVivo vivo(lugar);
            auto ler = Documentos::ler(caminho);
            auto l = co_await std::move(ler);
            if (!vivo.naTela()) co_return;
            gtk::esvaziar(lugar);
            GtkWidget* w = l.motivo ? galeria::avisoDaGaleria("dialog-warning-symbolic", *l.motivo)
                                    : textoDoVisualizador(l.texto);
            gtk_box_pack_start(GTK_BOX(lugar), w, TRUE, TRUE, 0);
            gtk_widget_show_all(w);
          }(lugar, f.caminhoLocal),
          "ler o documento do visualizador");
      return lugar;
    }
    case TipoDeVisualizacao::markdown: {
      if (f.texto) return markdownDoVisualizador(*f.texto, f.identidade());
      GtkWidget* lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_box_pack_start(GTK_BOX(lugar), galeria::spinnerDaGaleria(), TRUE, TRUE, 0);
      escopo.disparar(
          [](GtkWidget* lugar, std::string caminho, std::string identidade) -> base::Tarefa<void> {
            gtk::WidgetVivo vivo(lugar);
            // A named task: a temporary inside co_await does not survive the wait.
            auto ler = [caminho = std::move(caminho)] { return lerTextoDoVisualizador(caminho); };
            auto texto = co_await base::emTrabalhador(std::move(ler));
            if (!vivo.naTela()) co_return;
            gtk::esvaziar(lugar);
            GtkWidget* w = texto ? markdownDoVisualizador(*texto, identidade)
                                 : galeria::avisoDaGaleria("dialog-warning-symbolic", t("Não foi possível ler o arquivo."));
            gtk_box_pack_start(GTK_BOX(lugar), w, TRUE, TRUE, 0);
            gtk_widget_show_all(w);
          }(lugar, f.caminhoLocal, f.identidade()),
          "ler o Markdown do visualizador");
      return lugar;
    }
    case TipoDeVisualizacao::texto:
      if (f.texto) return textoDoVisualizador(*f.texto);
      return galeria::paginaDeTexto(f.caminhoLocal);
    }
    return textoDoVisualizador("");
  }

  void desenhar() {
    if (!raiz) return;
    const auto* a = VisualizadoresDeArquivo::instance().abasDe(chave);
    std::string assinatura;
    if (a)
      for (const auto& f : a->arquivos) assinatura += f.identidade() + "\n" + f.caminhoLocal + "\n";
    mudando = true;
    if (assinatura != desenhado) {
      desenhado = assinatura;
      while (gtk_notebook_get_n_pages(GTK_NOTEBOOK(abas)) > 0) gtk_notebook_remove_page(GTK_NOTEBOOK(abas), -1);
      if (a) {
        for (std::size_t i = 0; i < a->arquivos.size(); ++i) {
          const auto& f = a->arquivos[i];
          GtkWidget* rotulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
          GtkWidget* nome = gtk_label_new(f.nome.c_str());
          gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_MIDDLE);
          gtk_label_set_max_width_chars(GTK_LABEL(nome), 18);
          gtk_widget_set_tooltip_text(nome, f.caminhoNoProjeto.empty() ? f.caminhoLocal.c_str() : f.caminhoNoProjeto.c_str());
          GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", ("visualizador-fechar-" + std::to_string(i)).c_str(),
                                                t("Fechar"));
          gtk_button_set_relief(GTK_BUTTON(fechar), GTK_RELIEF_NONE);
          const std::string identidade = f.identidade();
          gtk::aoClicar(fechar, [this, identidade] {
            const auto* a = VisualizadoresDeArquivo::instance().abasDe(chave);
            if (!a) return;
            for (std::size_t j = 0; j < a->arquivos.size(); ++j)
              if (a->arquivos[j].identidade() == identidade) {
                VisualizadoresDeArquivo::instance().fechar(chave, j);
                return;
              }
          });
          gtk_box_pack_start(GTK_BOX(rotulo), nome, TRUE, TRUE, 0);
          gtk_box_pack_start(GTK_BOX(rotulo), fechar, FALSE, FALSE, 0);
          gtk_widget_show_all(rotulo);
          GtkWidget* pagina = conteudoDe(f);
          gtk_widget_show_all(pagina);
          gtk_notebook_append_page(GTK_NOTEBOOK(abas), pagina, rotulo);
          gtk_notebook_set_tab_reorderable(GTK_NOTEBOOK(abas), pagina, FALSE);
        }
      }
    }
    if (a && a->selecionada < a->arquivos.size())
      gtk_notebook_set_current_page(GTK_NOTEBOOK(abas), static_cast<int>(a->selecionada));
    mudando = false;
  }

  void parar() {
    if (ouvinte) VisualizadoresDeArquivo::instance().removerOuvinte(ouvinte);
    ouvinte = 0;
    if (raiz) {
      // Closing the viewer takes its private copies along; after this
      // frame, so nobody rebuilds a view being destroyed.
      auto* c = new std::string(chave);
      g_idle_add(
          +[](gpointer d) -> gboolean {
            std::unique_ptr<std::string> chave(static_cast<std::string*>(d));
            auto& v = VisualizadoresDeArquivo::instance();
            for (;;) {
              const auto* a = v.abasDe(*chave);
              if (!a) break;
              auto it = std::find_if(a->arquivos.begin(), a->arquivos.end(), [](const auto& f) { return f.copiaTemporaria; });
              if (it == a->arquivos.end()) break;
              v.fechar(*chave, static_cast<std::size_t>(it - a->arquivos.begin()));
            }
            return G_SOURCE_REMOVE;
          },
          c);
    }
    raiz = nullptr;
  }
};

} // namespace

GtkWidget* VisualizadorArquivo(AppState& estado, const std::string& conversaId) {
  auto* v = new Visualizador{.estado = estado, .chave = conversaId.empty() ? AreaTrabalho::kChaveAvulsa : conversaId};
  v->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(v->raiz, "visualizador-arquivo");
  v->abas = gtk_notebook_new();
  gtk_widget_set_name(v->abas, "visualizador-abas");
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(v->abas), TRUE);
  gtk_box_pack_start(GTK_BOX(v->raiz), v->abas, TRUE, TRUE, 0);
  g_signal_connect(v->abas, "switch-page", G_CALLBACK(+[](GtkNotebook*, GtkWidget*, guint n, gpointer d) {
                     auto* v = static_cast<Visualizador*>(d);
                     if (!v->mudando) VisualizadoresDeArquivo::instance().selecionar(v->chave, n);
                   }),
                   v);
  g_object_set_data_full(G_OBJECT(v->raiz), "zerezi-visualizador-arquivo", v, [](gpointer d) {
    auto* v = static_cast<Visualizador*>(d);
    v->parar();
    delete v;
  });
  g_signal_connect(v->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Visualizador*>(d)->parar(); }), v);
  v->ouvinte = VisualizadoresDeArquivo::instance().adicionarOuvinte([v] { v->desenhar(); });
  v->desenhar();
  return v->raiz;
}

} // namespace zerezi
