#include "core/documentos/notebook_jupyter.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

using Json = nlohmann::ordered_json;
namespace campo = base::campo;

// Writing a value out recurses once per level; a notebook never nests this deep.
constexpr int kProfundidadeMaxima = 512;

bool notebookRasoBastante(const Json& raiz) {
  std::vector<std::pair<const Json*, int>> pilha{{&raiz, 1}};
  while (!pilha.empty()) {
    const auto [v, nivel] = pilha.back();
    pilha.pop_back();
    if (!v->is_structured()) continue;
    if (nivel > kProfundidadeMaxima) return false;
    for (const auto& f : *v) pilha.emplace_back(&f, nivel + 1);
  }
  return true;
}

std::string notebookSemBrancoNoFim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r' ||
                        s.back() == '\v' || s.back() == '\f'))
    s.pop_back();
  return s;
}

// The blanks before the first key when the object opens on its own line.
std::string notebookIndentacaoDe(const std::string& texto) {
  if (texto.empty() || texto[0] != '{') return " ";
  std::size_t w = 1;
  while (w < texto.size() && (texto[w] == ' ' || texto[w] == '\t' || texto[w] == '\n' || texto[w] == '\r')) ++w;
  if (w >= texto.size() || texto[w] != '"') return " ";
  const std::size_t quebra = texto.rfind('\n', w);
  if (quebra == std::string::npos || quebra < 1) return " ";
  const std::string blocos = texto.substr(quebra + 1, w - quebra - 1);
  if (blocos.empty() || blocos.find_first_not_of(" \t") != std::string::npos) return " ";
  return blocos;
}

void notebookEscrever(const Json& v, const std::string& unidade, std::string& recuo, std::string& saida) {
  if (v.is_object() && !v.empty()) {
    saida += "{\n";
    recuo += unidade;
    bool primeiro = true;
    for (const auto& [chave, valor] : v.items()) {
      if (!primeiro) saida += ",\n";
      primeiro = false;
      saida += recuo;
      saida += Json(chave).dump(-1, ' ', false, Json::error_handler_t::replace);
      saida += ": ";
      notebookEscrever(valor, unidade, recuo, saida);
    }
    recuo.resize(recuo.size() - unidade.size());
    saida += "\n" + recuo + "}";
  } else if (v.is_array() && !v.empty()) {
    saida += "[\n";
    recuo += unidade;
    bool primeiro = true;
    for (const auto& valor : v) {
      if (!primeiro) saida += ",\n";
      primeiro = false;
      saida += recuo;
      notebookEscrever(valor, unidade, recuo, saida);
    }
    recuo.resize(recuo.size() - unidade.size());
    saida += "\n" + recuo + "]";
  } else {
    saida += v.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

void notebookConferirNumero(int n, int c) {
  if (n >= 1 && n <= c) return;
  if (c == 0) throw ErroDeFormato("O notebook não tem células.");
  const std::string cs = std::to_string(c);
  throw ErroDeFormato("Célula " + std::to_string(n) + " não existe: o notebook tem " + cs + " (numeradas de 1 a " +
                      cs + ").");
}

// None for no type or a blank one.
std::optional<std::string> notebookTipoValido(const std::optional<std::string>& tipo) {
  if (!tipo || base::aparar(*tipo).empty()) return std::nullopt;
  const std::string t = base::minusculasAscii(base::aparar(*tipo));
  if (t != "code" && t != "markdown" && t != "raw")
    throw ErroDeFormato("Tipo de célula inválido: " + *tipo + " (use code ou markdown).");
  return t;
}

void notebookAjustarAoTipo(Json& celula, const std::string& tipo) {
  celula["cell_type"] = tipo;
  if (tipo == "code") {
    celula["execution_count"] = nullptr;
    celula["outputs"] = Json::array();
  } else {
    celula.erase("execution_count");
    celula.erase("outputs");
  }
  if (!celula.contains("metadata")) celula["metadata"] = Json::object();
}

// Whether a number field's whole part is above `limite`.
bool notebookParteInteiraAcima(const Json& v, double limite) {
  return v.is_number() && std::trunc(v.get<double>()) > limite;
}

std::string notebookCortar(const std::string& texto) {
  const std::string limpo = notebookSemBrancoNoFim(texto);
  std::vector<std::string> linhas;
  for (std::size_t i = 0;;) {
    const std::size_t j = limpo.find('\n', i);
    linhas.push_back(limpo.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  std::string r;
  for (std::size_t k = 0; k < linhas.size() && k < 6; ++k) r += (k ? "\n" : "") + linhas[k];
  if (base::comprimentoUtf16(r) > 400) r = base::cortarUtf16(r, 400) + "…";
  if (linhas.size() > 6) r += "\n… (+" + std::to_string(linhas.size() - 6) + " linhas)";
  return r;
}

std::string notebookResumirSaida(const Json& saida) {
  const std::string tipo = campo::formaDeTexto(saida, "output_type");
  if (tipo == "stream") {
    const Json* texto = campo::membro(saida, "text");
    return "[" + campo::formaDeTexto(saida, "name", "stream") + "] " +
           notebookCortar(texto ? NotebookJupyter::juntarFonte(*texto) : std::string());
  }
  if (tipo == "error")
    return "[erro] " + campo::formaDeTexto(saida, "ename") + ": " + notebookCortar(campo::formaDeTexto(saida, "evalue"));
  if (tipo == "execute_result" || tipo == "display_data") {
    const Json* d = campo::membro(saida, "data");
    const Json dados = d && d->is_object() ? *d : Json::object();
    std::vector<std::string> partes;
    std::string imagens;
    for (const auto& [chave, _] : dados.items())
      if (chave.starts_with("image/")) imagens += (imagens.empty() ? "" : ", ") + chave;
    if (!imagens.empty()) partes.push_back("[imagem " + imagens + "]");
    if (dados.contains("text/plain")) partes.push_back(notebookCortar(NotebookJupyter::juntarFonte(dados["text/plain"])));
    else if (dados.contains("text/html")) partes.push_back("[html]");
    if (partes.empty()) {
      std::string chaves;
      for (const auto& [chave, _] : dados.items()) chaves += (chaves.empty() ? "" : ", ") + chave;
      return "[" + tipo + ": " + chaves + "]";
    }
    std::string r;
    for (const auto& p : partes) r += (r.empty() ? "" : " ") + p;
    return r;
  }
  return "[" + campo::formaDeTexto(saida, "output_type", "saída") + "]";
}

// The language the notebook declares, from the kernel first.
std::optional<std::string> notebookLinguagem(const Json& dados) {
  const Json* meta = campo::membro(dados, "metadata");
  if (!meta || !meta->is_object()) return std::nullopt;
  for (const char* onde : {"kernelspec", "language_info"}) {
    const Json* o = campo::membro(*meta, onde);
    if (!o || !o->is_object()) continue;
    if (const Json* l = campo::membro(*o, std::string_view(onde) == "kernelspec" ? "language" : "name"))
      return campo::comoTexto(*l);
  }
  return std::nullopt;
}

} // namespace

NotebookJupyter NotebookJupyter::ler(const std::string& texto) {
  NotebookJupyter n;
  try {
    n.dados_ = Json::parse(texto);
  } catch (const Json::exception& e) {
    throw ErroDeFormato(std::string("O notebook não é um JSON válido: ") + e.what());
  }
  if (!notebookRasoBastante(n.dados_))
    throw ErroDeFormato("O notebook não é um JSON válido: passa de " + std::to_string(kProfundidadeMaxima) + " níveis.");
  if (!n.dados_.is_object()) throw ErroDeFormato("O notebook não é um objeto JSON.");
  const Json* formato = campo::membro(n.dados_, "nbformat");
  if (!formato || !formato->is_number() || std::trunc(formato->get<double>()) < 4)
    throw ErroDeFormato("Só edito notebooks nbformat 4 (este é " +
                        (formato ? campo::comoTexto(*formato) : std::string("desconhecido")) + ").");
  if (!n.dados_.contains("cells") || !n.dados_["cells"].is_array())
    throw ErroDeFormato("O notebook não tem a lista \"cells\".");
  n.indentacao_ = notebookIndentacaoDe(texto);
  n.quebraFinal_ = !texto.empty() && texto.back() == '\n';
  return n;
}

Json NotebookJupyter::dividirFonte(const std::string& texto) {
  std::string s;
  s.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i)
    if (!(texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')) s += texto[i];
  Json linhas = Json::array();
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t j = s.find('\n', i);
    if (j == std::string::npos) {
      linhas.push_back(s.substr(i));
      break;
    }
    linhas.push_back(s.substr(i, j - i + 1));
    i = j + 1;
  }
  return linhas;
}

std::string NotebookJupyter::juntarFonte(const Json& fonte) {
  if (!fonte.is_array()) return campo::comoTexto(fonte);
  std::string r;
  for (const auto& l : fonte) r += campo::comoTexto(l);
  return r;
}

int NotebookJupyter::quantidade() const { return static_cast<int>(dados_["cells"].size()); }

const Json& NotebookJupyter::_celula(int numero) const {
  notebookConferirNumero(numero, quantidade());
  const Json& c = dados_["cells"][static_cast<std::size_t>(numero - 1)];
  if (!c.is_object()) throw ErroDeFormato("A célula " + std::to_string(numero) + " está corrompida.");
  return c;
}

bool NotebookJupyter::_exigeId() const {
  const Json* formato = campo::membro(dados_, "nbformat");
  const Json* menor = campo::membro(dados_, "nbformat_minor");
  return (formato && notebookParteInteiraAcima(*formato, 4)) || (menor && notebookParteInteiraAcima(*menor, 4));
}

std::string NotebookJupyter::_idNovo() const {
  std::vector<std::string> existentes;
  for (const auto& c : dados_["cells"]) existentes.push_back(c.is_object() ? campo::formaDeTexto(c, "id") : "");
  for (;;) {
    unsigned char bytes[4];
    std::size_t lidos = 0;
    while (lidos < sizeof bytes) {
      const ssize_t n = getrandom(bytes + lidos, sizeof bytes - lidos, 0);
      if (n > 0) lidos += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
      id += kHex[b >> 4];
      id += kHex[b & 0xF];
    }
    if (std::find(existentes.begin(), existentes.end(), id) == existentes.end()) return id;
  }
}

std::string NotebookJupyter::fonteDe(int numero) const {
  const Json* fonte = campo::membro(_celula(numero), "source");
  return fonte ? juntarFonte(*fonte) : std::string();
}

void NotebookJupyter::substituir(int numero, const std::string& fonte, const std::optional<std::string>& tipo) {
  const Json& atual = _celula(numero);
  const std::string t = notebookTipoValido(tipo).value_or(campo::formaDeTexto(atual, "cell_type", "code"));
  Json& c = dados_["cells"][static_cast<std::size_t>(numero - 1)];
  c["source"] = dividirFonte(fonte);
  notebookAjustarAoTipo(c, t);
}

void NotebookJupyter::inserir(std::optional<int> posicao, const std::string& fonte,
                              const std::optional<std::string>& tipo) {
  const int p = posicao.value_or(quantidade() + 1);
  notebookConferirNumero(p, quantidade() + 1);
  const std::string t = notebookTipoValido(tipo).value_or("code");
  Json c = Json::object();
  c["cell_type"] = t;
  if (_exigeId()) c["id"] = _idNovo();
  c["metadata"] = Json::object();
  c["source"] = dividirFonte(fonte);
  if (t == "code") {
    c["execution_count"] = nullptr;
    c["outputs"] = Json::array();
  }
  auto& celulas = dados_["cells"];
  celulas.insert(celulas.begin() + (p - 1), std::move(c));
}

std::string NotebookJupyter::remover(int numero) {
  std::string antiga = fonteDe(numero);
  auto& celulas = dados_["cells"];
  celulas.erase(celulas.begin() + (numero - 1));
  return antiga;
}

std::string NotebookJupyter::renderizar() const {
  const auto linguagem = notebookLinguagem(dados_);
  std::string r = "[Notebook Jupyter com " + std::to_string(quantidade()) + " célula(s)" +
                  (linguagem ? ", linguagem " + *linguagem : std::string()) +
                  ". Esta é uma leitura por célula, não o JSON do arquivo: para mudar, use editar_notebook com o "
                  "número da célula.]\n";
  int i = 0;
  for (const auto& c : dados_["cells"]) {
    r += "\n### Célula " + std::to_string(++i);
    if (!c.is_object()) {
      r += " [corrompida]\n";
      continue;
    }
    const std::string tipo = campo::formaDeTexto(c, "cell_type", "code");
    r += " [" + tipo + "]";
    if (tipo == "code")
      if (const Json* n = campo::membro(c, "execution_count")) r += " (execução " + campo::comoTexto(*n) + ")";
    r += "\n";
    const Json* fonte = campo::membro(c, "source");
    const std::string texto = fonte ? juntarFonte(*fonte) : std::string();
    r += (texto.empty() ? std::string("(vazia)") : texto) + "\n";
    const Json* saidas = campo::membro(c, "outputs");
    if (saidas && saidas->is_array() && !saidas->empty()) {
      r += "--- saídas (" + std::to_string(saidas->size()) + ") ---\n";
      for (const auto& s : *saidas)
        if (s.is_object()) r += notebookResumirSaida(s) + "\n";
    }
  }
  return notebookSemBrancoNoFim(std::move(r));
}

std::string NotebookJupyter::serializar() const {
  std::string saida;
  std::string recuo;
  notebookEscrever(dados_, indentacao_, recuo, saida);
  if (quebraFinal_) saida += "\n";
  return saida;
}

} // namespace zerezi
