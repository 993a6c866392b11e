#include "ui/navegador_painel/baixas_do_navegador.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"

namespace zerezi {
namespace {

base::Tarefa<bool> perguntarNoDialogo(GtkWidget* perto, std::string nome, std::string site, std::string pasta) {
  const std::string corpo = preencher(t("O site {site} quer salvar “{nome}” neste computador, na pasta {pasta}."),
                                      {{"site", site}, {"nome", nome}, {"pasta", pasta}});
  // "Salvar" is not the default: Enter or a stray key saves nothing.
  auto pergunta = acoes::perguntar(perto, "navegador-download", t("Salvar o arquivo baixado?"), corpo,
                                   {{.rotulo = t("Salvar"), .resposta = "salvar"}});
  const std::optional<std::string> resposta = co_await std::move(pergunta);
  co_return resposta == "salvar";
}

std::string nomeLimpo(const std::string& sugerido) {
  std::string nome = sugerido;
  if (const auto barra = nome.find_last_of("/\\"); barra != std::string::npos) nome = nome.substr(barra + 1);
  gchar* valido = g_utf8_make_valid(nome.c_str(), static_cast<gssize>(nome.size()));
  nome = valido;
  g_free(valido);
  std::string r;
  for (char c : nome)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) r += c;
  r = base::aparar(r);
  // No hidden file, and no "." or "..".
  while (!r.empty() && r.front() == '.') r.erase(0, 1);
  return r.empty() ? "download" : r;
}

} // namespace

PerguntaDoDownload& perguntaDoDownload() {
  static PerguntaDoDownload p = perguntarNoDialogo;
  return p;
}

std::string pastaDosDownloads() {
  const char* pasta = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return pasta && *pasta ? pasta : g_get_home_dir();
}

std::string destinoDoDownload(const std::string& pasta, const std::string& sugerido) {
  namespace fs = std::filesystem;
  const fs::path nome = nomeLimpo(sugerido);
  const std::string raiz = nome.stem().string(), extensao = nome.extension().string();
  std::error_code e;
  fs::path candidato = fs::path(pasta) / nome;
  for (int n = 2; fs::exists(fs::symlink_status(candidato, e)); ++n)
    candidato = fs::path(pasta) / (raiz + " (" + std::to_string(n) + ")" + extensao);
  return candidato.string();
}

} // namespace zerezi
