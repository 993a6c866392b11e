#include "core/documentos/notebook_jupyter.hpp"

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

using Json = nlohmann::ordered_json;
// A field of another kind than a notebook gives it reads as absent, not as a failure.
namespace campo = base::campo;

// A source or output text is a string or a list of line strings.
std::string notebookTexto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  std::string r;
  if (v.is_array())
    for (const auto& l : v)
      if (l.is_string()) r += l.get<std::string>();
  return r;
}

// The list of lines a notebook keeps: every line but the last ends in "\n".
Json notebookLinhas(const std::string& texto) {
  Json linhas = Json::array();
  std::size_t i = 0;
  while (i < texto.size()) {
    const auto j = texto.find('\n', i);
    if (j == std::string::npos) {
      linhas.push_back(texto.substr(i));
      break;
    }
    linhas.push_back(texto.substr(i, j - i + 1));
    i = j + 1;
  }
  return linhas;
}

std::string notebookTipo(const std::optional<std::string>& tipo, const std::string& padrao) {
  const std::string t = tipo ? base::minusculasAscii(base::aparar(*tipo)) : std::string();
  if (t.empty()) return padrao;
  if (t != "code" && t != "markdown" && t != "raw")
    throw ErroDeFormato("Tipo de célula desconhecido: \"" + *tipo + "\". Use code ou markdown.");
  return t;
}

// A cell of another kind keeps only the fields that kind has.
void notebookMudarTipo(Json& c, const std::string& tipo) {
  if (campo::texto(c, "cell_type") == tipo) return;
  c["cell_type"] = tipo;
  if (tipo == "code") {
    if (!c.contains("execution_count")) c["execution_count"] = nullptr;
    if (!c.contains("outputs")) c["outputs"] = Json::array();
  } else {
    c.erase("execution_count");
    c.erase("outputs");
  }
}

std::string notebookSaidas(const Json& celula) {
  std::string r;
  const auto it = celula.find("outputs");
  if (it == celula.end() || !it->is_array()) return r;
  for (const auto& s : *it) {
    if (!s.is_object()) continue;
    std::string t;
    const std::string tipo = campo::texto(s, "output_type");
    if (tipo == "stream") {
      t = notebookTexto(s.value("text", Json()));
    } else if (tipo == "error") {
      t = campo::texto(s, "ename") + ": " + campo::texto(s, "evalue");
    } else if (s.contains("data") && s["data"].is_object()) {
      const auto& d = s["data"];
      if (d.contains("text/plain")) t = notebookTexto(d["text/plain"]);
      else if (!d.empty()) t = "[" + d.begin().key() + "]";
    }
    if (t.empty()) continue;
    if (!t.ends_with('\n')) t += '\n';
    r += t;
  }
  return r;
}

} // namespace

NotebookJupyter NotebookJupyter::ler(const std::string& texto) {
  NotebookJupyter n;
  try {
    n.doc_ = Json::parse(texto);
  } catch (const Json::exception&) {
    throw ErroDeFormato("O notebook não é um JSON válido.");
  }
  if (!n.doc_.is_object() || !n.doc_.contains("cells") || !n.doc_["cells"].is_array())
    throw ErroDeFormato("O arquivo não tem a lista de células de um notebook.");
  for (const auto& c : n.doc_["cells"])
    if (!c.is_object()) throw ErroDeFormato("Uma célula do notebook não é um objeto.");
  return n;
}

int NotebookJupyter::quantidade() const { return static_cast<int>(doc_["cells"].size()); }

const Json& NotebookJupyter::celula(int indice) const {
  if (indice < 1 || indice > quantidade())
    throw ErroDeFormato("Célula " + std::to_string(indice) + " não existe; o notebook tem " +
                        std::to_string(quantidade()) + " célula(s).");
  return doc_["cells"][static_cast<std::size_t>(indice - 1)];
}

Json& NotebookJupyter::celula(int indice) {
  return const_cast<Json&>(static_cast<const NotebookJupyter&>(*this).celula(indice));
}

std::string NotebookJupyter::renderizar() const {
  std::string r;
  for (int i = 1; i <= quantidade(); ++i) {
    const auto& c = celula(i);
    if (!r.empty()) r += "\n";
    r += "# Célula " + std::to_string(i) + " (" + campo::texto(c, "cell_type", "code") + ")\n";
    std::string fonte = notebookTexto(c.value("source", Json()));
    if (!fonte.empty() && !fonte.ends_with('\n')) fonte += '\n';
    r += fonte;
    const std::string saidas = notebookSaidas(c);
    if (!saidas.empty()) r += "# Saída\n" + saidas;
  }
  if (r.ends_with('\n')) r.pop_back();
  return r;
}

std::string NotebookJupyter::fonteDe(int indice) const { return notebookTexto(celula(indice).value("source", Json())); }

void NotebookJupyter::substituir(int indice, const std::string& fonte, const std::optional<std::string>& tipo) {
  auto& c = celula(indice);
  notebookMudarTipo(c, notebookTipo(tipo, campo::texto(c, "cell_type", "code")));
  c["source"] = notebookLinhas(fonte);
  // The old outputs belong to the old code.
  if (campo::texto(c, "cell_type") == "code") {
    c["outputs"] = Json::array();
    c["execution_count"] = nullptr;
  }
}

void NotebookJupyter::inserir(std::optional<int> indice, const std::string& fonte,
                              const std::optional<std::string>& tipo) {
  const std::string t = notebookTipo(tipo, "code");
  Json c = {{"cell_type", t}, {"metadata", Json::object()}};
  if (t == "code") {
    c["execution_count"] = nullptr;
    c["outputs"] = Json::array();
  }
  c["source"] = notebookLinhas(fonte);
  auto& celulas = doc_["cells"];
  const int posicao = indice ? *indice : quantidade() + 1;
  if (posicao < 1 || posicao > quantidade() + 1)
    throw ErroDeFormato("Posição " + std::to_string(posicao) + " fora do notebook; use de 1 a " +
                        std::to_string(quantidade() + 1) + ".");
  celulas.insert(celulas.begin() + (posicao - 1), std::move(c));
}

std::string NotebookJupyter::remover(int indice) {
  std::string antiga = fonteDe(indice);
  auto& celulas = doc_["cells"];
  celulas.erase(celulas.begin() + (indice - 1));
  return antiga;
}

std::string NotebookJupyter::serializar() const { return doc_.dump(1, ' ', false) + "\n"; }

} // namespace zerezi
