#include "core/projetos/formato_texto.hpp"

#include <fnmatch.h>
#include <glib.h>

#include <algorithm>

namespace zerezi::formato_texto {

namespace {

std::string ftSemBom(const std::string& texto) {
  return texto.rfind(kBom, 0) == 0 ? texto.substr(3) : texto;
}

std::string ftPastaDe(const std::string& caminho, char sep) {
  const auto pos = caminho.find_last_of(sep == '\\' ? "\\/" : "/");
  if (pos == std::string::npos) return std::string();
  if (pos == 0) return caminho.substr(0, 1);
  return caminho.substr(0, pos);
}

std::string ftNomeDe(const std::string& caminho, char sep) {
  const auto pos = caminho.find_last_of(sep == '\\' ? "\\/" : "/");
  return pos == std::string::npos ? caminho : caminho.substr(pos + 1);
}

std::string ftExtensaoDe(const std::string& nome) {
  const auto pos = nome.find_last_of('.');
  return pos == std::string::npos || pos == 0 ? std::string() : nome.substr(pos);
}

std::string ftJuntar(const std::string& pasta, const std::string& nome, char sep) {
  if (pasta.empty()) return nome;
  return pasta.back() == sep ? pasta + nome : pasta + sep + nome;
}

// `relativo` below the folder of a .gitattributes file: a pattern without a
// slash matches the base name at any depth.
bool ftCasaAtributo(const std::string& padrao, const std::string& relativo) {
  if (padrao.find('/') == std::string::npos) {
    const auto pos = relativo.find_last_of('/');
    const auto nome = pos == std::string::npos ? relativo : relativo.substr(pos + 1);
    return ::fnmatch(padrao.c_str(), nome.c_str(), 0) == 0;
  }
  const auto p = padrao.front() == '/' ? padrao.substr(1) : padrao;
  return ::fnmatch(p.c_str(), relativo.c_str(), FNM_PATHNAME) == 0;
}

// Applies one .gitattributes text to the file; later lines override.
void ftAplicarAtributos(const std::string& texto, const std::string& relativo, std::optional<std::string>& eol) {
  std::size_t ini = 0;
  while (ini <= texto.size()) {
    auto fim = texto.find('\n', ini);
    if (fim == std::string::npos) fim = texto.size();
    std::string linha = texto.substr(ini, fim - ini);
    ini = fim + 1;
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    gchar** partes = g_strsplit_set(linha.c_str(), " \t", -1);
    std::vector<std::string> campos;
    for (gchar** p = partes; p && *p; ++p)
      if (**p) campos.emplace_back(*p);
    g_strfreev(partes);
    if (campos.size() < 2 || campos[0][0] == '#' || !ftCasaAtributo(campos[0], relativo)) continue;
    for (std::size_t i = 1; i < campos.size(); ++i) {
      if (campos[i] == "eol=lf") eol = "\n";
      else if (campos[i] == "eol=crlf") eol = "\r\n";
      else if (campos[i] == "!eol" || campos[i] == "-eol") eol.reset();
    }
    if (fim == texto.size()) break;
  }
}

} // namespace

std::string decodificarTextoComBom(const std::vector<std::uint8_t>& bytes) {
  std::string texto(bytes.begin(), bytes.end());
  if (!g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr))
    throw TextoInvalido("utf8_invalido");
  return texto;
}

std::string quebraDominante(const std::string& texto, const std::string& padrao) {
  int crlf = 0, cr = 0, lf = 0;
  std::string vencedora;
  int topo = 0;
  auto contar = [&](int& n, const char* q) {
    ++n;
    if (n > topo) {
      topo = n;
      vencedora = q;
    }
  };
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\r') {
      if (i + 1 < texto.size() && texto[i + 1] == '\n') {
        contar(crlf, "\r\n");
        ++i;
      } else {
        contar(cr, "\r");
      }
    } else if (texto[i] == '\n') {
      contar(lf, "\n");
    }
  }
  return topo == 0 ? padrao : vencedora;
}

std::string formatarTexto(const std::string& texto, const std::optional<std::string>& original,
                          const std::string& padrao) {
  const bool comBom = original ? original->rfind(kBom, 0) == 0 : texto.rfind(kBom, 0) == 0;
  const std::string quebra = original ? quebraDominante(ftSemBom(*original), padrao) : padrao;
  const std::string corpo = ftSemBom(texto);
  std::string r = comBom ? kBom : "";
  for (std::size_t i = 0; i < corpo.size(); ++i) {
    if (corpo[i] == '\r') {
      if (i + 1 < corpo.size() && corpo[i + 1] == '\n') ++i;
      r += quebra;
    } else if (corpo[i] == '\n') {
      r += quebra;
    } else {
      r.push_back(corpo[i]);
    }
  }
  return r;
}

base::Tarefa<std::string> padraoDeQuebraDoProjeto(std::string caminho, LerTexto lerTexto, std::string raiz,
                                                  ListarArquivos listar, bool windows) {
  const char sep = windows ? '\\' : '/';
  const std::string pastaDoArquivo = ftPastaDe(caminho, sep);
  // The folders from the root down to the file's own.
  std::vector<std::string> pastas;
  for (std::string p = pastaDoArquivo; !p.empty(); p = ftPastaDe(p, sep)) {
    pastas.push_back(p);
    if (p == raiz || p.size() <= raiz.size()) break;
    if (ftPastaDe(p, sep) == p) break;
  }
  std::reverse(pastas.begin(), pastas.end());

  std::optional<std::string> eol;
  for (const auto& pasta : pastas) {
    auto texto = co_await lerTexto(ftJuntar(pasta, ".gitattributes", sep));
    if (!texto) continue;
    std::string relativo = caminho.size() > pasta.size() ? caminho.substr(pasta.size()) : ftNomeDe(caminho, sep);
    while (!relativo.empty() && (relativo.front() == '/' || relativo.front() == '\\')) relativo.erase(0, 1);
    std::replace(relativo.begin(), relativo.end(), '\\', '/');
    ftAplicarAtributos(*texto, relativo, eol);
  }
  if (eol) co_return *eol;

  const std::string extensao = ftExtensaoDe(ftNomeDe(caminho, sep));
  for (auto it = pastas.rbegin(); it != pastas.rend(); ++it) {
    auto arquivos = co_await listar(*it);
    std::erase_if(arquivos, [&](const std::string& a) {
      const auto nome = ftNomeDe(a, sep);
      return a == caminho || nome.empty() || nome[0] == '.';
    });
    std::stable_sort(arquivos.begin(), arquivos.end(), [&](const std::string& a, const std::string& b) {
      const bool ea = ftExtensaoDe(ftNomeDe(a, sep)) == extensao, eb = ftExtensaoDe(ftNomeDe(b, sep)) == extensao;
      if (ea != eb) return ea;
      return a < b;
    });
    if (arquivos.size() > 16) arquivos.resize(16);
    for (const auto& a : arquivos) {
      auto texto = co_await lerTexto(a);
      if (!texto) continue;
      const auto q = quebraDominante(*texto, "");
      if (!q.empty()) co_return q;
    }
  }
  co_return std::string("\n");
}

} // namespace zerezi::formato_texto
