// What an MCP server answered, turned into the text and images a model gets:
// binary content is only described, images are bounded in size and count.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/mcp/conteudo_mcp_privado.hpp"
#include "core/mcp/mcp.hpp"

namespace zerezi {

namespace {

using nlohmann::ordered_json;

constexpr std::size_t kConteudoMaxImagens = 4;
constexpr std::size_t kConteudoTetoDaImagem = 5242880;

struct ConteudoJunto {
  std::vector<std::string> textos;
  std::vector<ImagemDaFerramenta> imagens;
};

std::string conteudoCampo(const ordered_json& item, const char* chave) {
  auto it = item.find(chave);
  return it == item.end() ? std::string() : mcp_conteudo::textoDoValor(*it);
}

std::string conteudoData(const ordered_json& item) {
  auto it = item.find("data");
  return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void conteudoImagem(ConteudoJunto& junto, std::string b64, const std::string& mime, const std::string& origem) {
  const std::string de = origem.empty() ? "" : " de " + origem;
  if (b64.empty()) {
    junto.textos.push_back("[imagem " + mime + de + " vazia, ignorada]");
  } else if (b64.size() > kConteudoTetoDaImagem) {
    junto.textos.push_back("[imagem " + mime + de + " com " + mcp_conteudo::tamanhoDoBase64(b64.size()) +
                           " omitida: passa do teto de 5 MB]");
  } else if (junto.imagens.size() >= kConteudoMaxImagens) {
    junto.textos.push_back("[imagem " + mime + de + " omitida: só " + std::to_string(kConteudoMaxImagens) +
                           " imagens por resultado]");
  } else {
    junto.imagens.push_back(ImagemDaFerramenta{std::move(b64), mime});
  }
}

void conteudoBinario(ConteudoJunto& junto, const std::string& tipo, const std::string& mime, std::size_t caracteres,
                     const std::string& origem) {
  junto.textos.push_back("[" + tipo + (origem.empty() ? "" : " " + origem) + ": " +
                         (mime.empty() ? "sem tipo declarado" : mime) + ", " +
                         mcp_conteudo::tamanhoDoBase64(caracteres) + " — conteúdo binário não repassado ao modelo]");
}

void conteudoRecurso(ConteudoJunto& junto, const ordered_json& recurso) {
  const std::string uri = conteudoCampo(recurso, "uri");
  const std::string mime = base::minusculas(conteudoCampo(recurso, "mimeType"));
  if (auto t = recurso.find("text"); t != recurso.end() && t->is_string()) {
    junto.textos.push_back((uri.empty() ? "" : "[recurso " + uri + "]\n") + t->get<std::string>());
  } else if (auto b = recurso.find("blob"); b != recurso.end() && b->is_string()) {
    if (mime.starts_with("image/")) {
      conteudoImagem(junto, b->get<std::string>(), mime, uri);
    } else {
      conteudoBinario(junto, "recurso", mime, b->get_ref<const std::string&>().size(), uri);
    }
  } else if (!uri.empty()) {
    junto.textos.push_back("[recurso " + uri + " sem conteúdo]");
  }
}

void conteudoItem(ConteudoJunto& junto, const ordered_json& item) {
  const std::string tipo = conteudoCampo(item, "type");
  const std::string mime = base::minusculas(conteudoCampo(item, "mimeType"));
  if (tipo == "text") {
    junto.textos.push_back(conteudoCampo(item, "text"));
  } else if (tipo == "image") {
    std::string data = conteudoData(item);
    if (mime.starts_with("image/")) {
      conteudoImagem(junto, std::move(data), mime, "");
    } else {
      conteudoBinario(junto, "imagem", mime, data.size(), "");
    }
  } else if (tipo == "audio") {
    conteudoBinario(junto, "áudio", mime, conteudoData(item).size(), "");
  } else if (tipo == "resource") {
    auto r = item.find("resource");
    if (r != item.end() && r->is_object()) conteudoRecurso(junto, *r);
  } else if (tipo == "resource_link") {
    const std::string nome = conteudoCampo(item, "name");
    junto.textos.push_back("[link de recurso: " + conteudoCampo(item, "uri") + (nome.empty() ? "" : " (" + nome + ")") +
                           " — leia com mcp_ler_recurso]");
  } else {
    junto.textos.push_back("[" + tipo + "]");
  }
}

} // namespace

namespace mcp_conteudo {

std::string textoDoValor(const ordered_json& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  if (valor.is_null()) return {};
  return valor.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// Decimal point fixed: the person's locale must not reach the model's text.
std::string tamanhoDoBase64(std::size_t caracteres) {
  const std::size_t bytes = caracteres * 3 / 4;
  if (bytes >= 1048576) {
    const std::size_t decimos = (bytes * 10 + 524288) / 1048576;
    return std::to_string(decimos / 10) + "." + std::to_string(decimos % 10) + " MB";
  }
  if (bytes >= 1024) return std::to_string((bytes + 512) / 1024) + " KB";
  return std::to_string(bytes) + " bytes";
}

// A server may answer megabytes of text; the model's context takes a page.
std::string limitarParaOModelo(std::string texto) {
  constexpr std::size_t kTeto = 60000;
  std::string cortado = base::cortarUtf16(texto, kTeto);
  if (cortado.size() == texto.size()) return texto;
  return cortado + "\n\n[... resultado do servidor MCP cortado aqui: passou de 60 mil caracteres; " +
         std::to_string(texto.size() - cortado.size()) + " bytes ficaram de fora]";
}

} // namespace mcp_conteudo

ResultadoMcp conteudoMcpParaOModelo(const ValorJson& itens) {
  ConteudoJunto junto;
  const auto& lista = itens.json();
  if (lista.is_array()) {
    for (const auto& item : lista)
      if (item.is_object()) conteudoItem(junto, item);
  }
  ResultadoMcp r;
  for (std::size_t i = 0; i < junto.textos.size(); ++i) r.texto += (i ? "\n" : "") + junto.textos[i];
  r.texto = mcp_conteudo::limitarParaOModelo(std::move(r.texto));
  r.imagens = std::move(junto.imagens);
  return r;
}

} // namespace zerezi
