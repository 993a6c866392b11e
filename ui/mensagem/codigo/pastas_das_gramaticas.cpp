#include "ui/mensagem/codigo/pastas_das_gramaticas.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstring>

namespace zerezi {

namespace {

// The name the library looks for, in the first folder of its path that has it.
constexpr const char* kArquivoDoEsquema = "language2.rng";

bool existe(const std::string& pasta, const char* nome) {
  gchar* caminho = g_build_filename(pasta.c_str(), nome, nullptr);
  const bool ha = g_file_test(caminho, G_FILE_TEST_EXISTS);
  g_free(caminho);
  return ha;
}

bool temGramaticas(const std::string& pasta) {
  GDir* d = g_dir_open(pasta.c_str(), 0, nullptr);
  if (!d) return false;
  bool ha = false;
  while (const gchar* nome = g_dir_read_name(d))
    if (g_str_has_suffix(nome, ".lang")) {
      ha = true;
      break;
    }
  g_dir_close(d);
  return ha;
}

// Written only when missing or different, so processes starting together
// each find the same bytes.
bool escreverEsquema(const std::string& pasta) {
  if (g_mkdir_with_parents(pasta.c_str(), 0700) != 0) return false;
  gchar* arquivo = g_build_filename(pasta.c_str(), kArquivoDoEsquema, nullptr);
  gchar* atual = nullptr;
  gsize n = 0;
  bool ok = g_file_get_contents(arquivo, &atual, &n, nullptr) && n == std::strlen(kEsquemaDeGramaticaLivre) &&
            std::memcmp(atual, kEsquemaDeGramaticaLivre, n) == 0;
  g_free(atual);
  if (!ok) ok = g_file_set_contents(arquivo, kEsquemaDeGramaticaLivre, -1, nullptr);
  g_free(arquivo);
  return ok;
}

} // namespace

const char* const kEsquemaDeGramaticaLivre =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<grammar xmlns=\"http://relaxng.org/ns/structure/1.0\">\n"
    "  <start><ref name=\"qualquer\"/></start>\n"
    "  <define name=\"qualquer\">\n"
    "    <element><anyName/>\n"
    "      <zeroOrMore><choice><attribute><anyName/></attribute><text/><ref name=\"qualquer\"/></choice></zeroOrMore>\n"
    "    </element>\n"
    "  </define>\n"
    "</grammar>\n";

bool soGramaticasDaBiblioteca(const std::vector<std::string>& pastas) {
  for (const std::string& p : pastas)
    if (!existe(p, kArquivoDoEsquema) && temGramaticas(p)) return false;
  return true;
}

std::vector<std::string> pastasDasGramaticas(const std::vector<std::string>& pastas,
                                             const std::string& pastaDoEsquema) {
  if (!soGramaticasDaBiblioteca(pastas) || !escreverEsquema(pastaDoEsquema)) return pastas;
  std::vector<std::string> r{pastaDoEsquema};
  r.insert(r.end(), pastas.begin(), pastas.end());
  return r;
}

} // namespace zerezi
