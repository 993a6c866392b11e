#include "app/galeria/documento.hpp"

#include <algorithm>
#include <cctype>

#include <glib.h>

#include "core/documentos/documentos.hpp"
#include "data/registros/content_part.hpp"

namespace zerezi::galeria {

namespace {

bool emBranco(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

std::optional<std::string> semBranco(std::optional<std::string> s) {
  if (s && emBranco(*s)) return std::nullopt;
  return s;
}

} // namespace

std::string rotuloDoDocumento(const std::string& nome) {
  const auto ponto = nome.rfind('.');
  if (ponto == std::string::npos) return {};
  std::string e = nome.substr(ponto + 1);
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (e == "pdf") return "PDF";
  if (e == "docx" || e == "doc") return "Word";
  if (e == "xlsx" || e == "xls") return "Excel";
  if (e == "pptx" || e == "ppt") return "PowerPoint";
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return e;
}

std::string subtituloDoDocumento(const ContentPart& parte) {
  return rotuloDoDocumento(parte.nome().value_or("")) + " · " +
         Documentos::tamanhoEscrito(parte.tamanho().value_or(0));
}

base::Tarefa<std::optional<std::string>> textoDoDocumento(ContentPart parte) {
  if (!parte.lido() || !parte.path()) co_return std::nullopt;
  const std::string caminho = *parte.path();
  std::string salvo = parte.caminhoDoTexto();
  auto ler = [salvo = std::move(salvo)]() -> std::optional<std::string> {
    gchar* c = nullptr;
    gsize n = 0;
    if (!g_file_get_contents(salvo.c_str(), &c, &n, nullptr)) return std::nullopt;
    std::string r(c, n);
    g_free(c);
    return r;
  };
  std::optional<std::string> texto = co_await base::emTrabalhador(std::move(ler));
  if (texto) co_return semBranco(std::move(texto));
  Documentos::Leitura lida = co_await Documentos::ler(caminho);
  if (lida.motivo || emBranco(lida.texto)) co_return std::nullopt;
  co_return std::move(lida.texto);
}

} // namespace zerezi::galeria
