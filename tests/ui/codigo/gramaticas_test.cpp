#include <gtest/gtest.h>
#include <gtksourceview/gtksource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ui/mensagem/codigo/codigo_realce.hpp"
#include "ui/mensagem/codigo/pastas_das_gramaticas.hpp"

using namespace zerezi;
namespace fs = std::filesystem;

namespace {

struct PastaTemporaria {
  fs::path raiz = fs::temp_directory_path() / ("gramaticas-" + std::to_string(::getpid()));
  PastaTemporaria() { fs::create_directories(raiz); }
  ~PastaTemporaria() { fs::remove_all(raiz); }
  std::string com(const std::string& nome, std::initializer_list<const char*> arquivos) const {
    fs::create_directories(raiz / nome);
    for (const char* a : arquivos) std::ofstream(raiz / nome / a) << "<language/>";
    return (raiz / nome).string();
  }
};

std::string lido(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PastasDasGramaticas, TheFreeSchemaGoesInFrontOnlyWhileEveryGrammarIsTheLibrarys) {
  PastaTemporaria t;
  const std::string biblioteca = t.com("biblioteca", {"language2.rng", "python3.lang", "def.lang"});
  const std::string outra = t.com("outra-biblioteca", {"language2.rng", "x.lang"});
  const std::string vazia = t.com("vazia", {});
  const std::string daPessoa = t.com("da-pessoa", {"minha.lang"});
  const std::string soOutros = t.com("so-outros", {"LEIAME", "language.dtd"});
  const std::string ausente = (t.raiz / "ausente").string();
  const std::string esquema = (t.raiz / "esquema").string();
  std::ofstream(t.raiz / "arquivo") << "x";
  const std::string impossivel = (t.raiz / "arquivo" / "esquema").string();

  const struct {
    std::vector<std::string> pastas;
    std::string paraOEsquema;
    bool naFrente;
  } casos[] = {
      {{biblioteca}, esquema, true},
      {{ausente, vazia, biblioteca, outra, soOutros}, esquema, true},
      {{}, esquema, true},
      // The person's grammars are checked in full.
      {{daPessoa, biblioteca}, esquema, false},
      {{biblioteca, daPessoa}, esquema, false},
      // Nowhere to write the schema: the path stays as it was.
      {{biblioteca}, impossivel, false},
  };
  for (const auto& c : casos) {
    std::vector<std::string> esperado = c.pastas;
    if (c.naFrente) esperado.insert(esperado.begin(), c.paraOEsquema);
    EXPECT_EQ(pastasDasGramaticas(c.pastas, c.paraOEsquema), esperado) << c.pastas.size() << " " << c.paraOEsquema;
  }
  EXPECT_EQ(lido(fs::path(esquema) / "language2.rng"), kEsquemaDeGramaticaLivre);

  // A stale or broken copy is written again.
  std::ofstream(fs::path(esquema) / "language2.rng") << "<grammar";
  pastasDasGramaticas({biblioteca}, esquema);
  EXPECT_EQ(lido(fs::path(esquema) / "language2.rng"), kEsquemaDeGramaticaLivre);
}

// The text's runs, each with the colour its tags give it.
std::vector<std::pair<std::string, std::string>> corDasPartes(GtkSourceLanguageManager* lm, const char* lingua,
                                                              const std::string& codigo) {
  GtkSourceLanguage* l = gtk_source_language_manager_get_language(lm, lingua);
  EXPECT_NE(l, nullptr) << lingua;
  if (!l) return {};
  GtkSourceBuffer* b = gtk_source_buffer_new_with_language(l);
  gtk_source_buffer_set_style_scheme(
      b, gtk_source_style_scheme_manager_get_scheme(gtk_source_style_scheme_manager_get_default(), "classic"));
  GtkTextBuffer* tb = GTK_TEXT_BUFFER(b);
  gtk_text_buffer_set_text(tb, codigo.c_str(), -1);
  GtkTextIter i, fim;
  gtk_text_buffer_get_bounds(tb, &i, &fim);
  gtk_source_buffer_ensure_highlight(b, &i, &fim);
  std::vector<std::pair<std::string, std::string>> partes;
  while (!gtk_text_iter_is_end(&i)) {
    GtkTextIter ate = i;
    gtk_text_iter_forward_to_tag_toggle(&ate, nullptr);
    std::string cor;
    GSList* etiquetas = gtk_text_iter_get_tags(&i);
    for (GSList* e = etiquetas; e; e = e->next) {
      gboolean tem = FALSE;
      GdkRGBA* rgba = nullptr;
      g_object_get(e->data, "foreground-set", &tem, "foreground-rgba", &rgba, nullptr);
      if (tem && rgba) {
        gchar* s = gdk_rgba_to_string(rgba);
        cor = s;
        g_free(s);
      }
      if (rgba) gdk_rgba_free(rgba);
    }
    g_slist_free(etiquetas);
    gchar* texto = gtk_text_iter_get_text(&i, &ate);
    partes.emplace_back(texto, cor);
    g_free(texto);
    i = ate;
  }
  g_object_unref(b);
  return partes;
}

TEST(PastasDasGramaticas, TheLibrarysGrammarsColourCodeAlikeUnderTheFreeSchema) {
  PastaTemporaria t;
  GtkSourceLanguageManager* inteiro = gtk_source_language_manager_new();
  std::vector<std::string> pastas;
  for (const gchar* const* p = gtk_source_language_manager_get_search_path(inteiro); *p; ++p) pastas.emplace_back(*p);
  const std::vector<std::string> comLivre = pastasDasGramaticas(pastas, (t.raiz / "esquema").string());
  ASSERT_EQ(comLivre.size(), pastas.size() + 1) << "this machine's grammars are all the library's";
  std::vector<const gchar*> caminho;
  for (const std::string& p : comLivre) caminho.push_back(p.c_str());
  caminho.push_back(nullptr);
  GtkSourceLanguageManager* livre = gtk_source_language_manager_new();
  gtk_source_language_manager_set_search_path(livre, const_cast<gchar**>(caminho.data()));

  const struct {
    const char* lingua;
    const char* codigo;
  } casos[] = {
      {"python3", "def f(x):\n    # soma\n    return \"ok\" + 42\n"},
      {"cpp", "#include <vector>\nint main() { auto v = std::vector<int>{1}; return v[0]; } // fim\n"},
      {"js", "const f = async (a) => { await g(`x${a}`); return /re+/g.test(a) ?? null; };\n"},
      {"typescript", "interface P { nome: string }\nexport function f(p: P): number { return 1; }\n"},
      {"rust", "fn main() { let v: Vec<u8> = vec![1, 2]; println!(\"{}\", v.len()); }\n"},
      {"sh", "for f in *.txt; do echo \"$f\" | grep -q x && exit 1; done # fim\n"},
      {"html", "<!DOCTYPE html><p class=\"a\">x &amp; y</p><script>let a = 1;</script>\n"},
      {"sql", "SELECT id, nome FROM t WHERE id = 42 AND nome LIKE 'a%'; -- fim\n"},
      {"yaml", "chave: valor\nlista:\n  - 1\n  - \"dois\" # fim\n"},
      {"json", "{\"a\": [1, 2.5, true, null], \"b\": \"c\"}\n"},
  };
  for (const auto& c : casos) {
    const auto esperado = corDasPartes(inteiro, c.lingua, c.codigo);
    EXPECT_GT(esperado.size(), 2u) << c.lingua;
    EXPECT_EQ(corDasPartes(livre, c.lingua, c.codigo), esperado) << c.lingua;
  }
  g_object_unref(livre);
  g_object_unref(inteiro);
}

TEST(PastasDasGramaticas, TheHighlighterReadsItsGrammarsWithTheFreeSchemaInFront) {
  SpansDeCodigo spans = spansDeCodigo("python", temaCodigoZerezi(Brilho::claro), "def f(): return 1\n");
  ASSERT_GT(spans->size(), 1u);
  // The library this process linked is the one the highlighter opened.
  const gchar* const* pastas = gtk_source_language_manager_get_search_path(gtk_source_language_manager_get_default());
  ASSERT_TRUE(pastas && *pastas);
  gchar* nossa = g_build_filename(g_get_user_cache_dir(), "zerezi", "gramaticas", nullptr);
  EXPECT_EQ(std::string(pastas[0]), nossa);
  EXPECT_EQ(lido(fs::path(nossa) / "language2.rng"), kEsquemaDeGramaticaLivre);
  g_free(nossa);
}

} // namespace
