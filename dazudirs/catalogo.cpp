#include "dazudirs/catalogo.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/recursos.hpp"
#include "base/sinal.hpp"
#include "dazudirs/registros.hpp"

namespace zerezi {

struct CatalogoDasDazudirs::Carga {
  base::Sinal pronto;
  Objeto objeto;
  std::exception_ptr erro;
};

base::Tarefa<void> CatalogoDasDazudirs::ler(std::string caminho, std::shared_ptr<Carga> carga) {
  try {
    auto ler = [caminho] {
      std::ifstream arquivo(caminho, std::ios::binary);
      if (!arquivo) throw std::runtime_error("catálogo das Dazudirs ausente: " + caminho);
      std::ostringstream texto;
      texto << arquivo.rdbuf();
      auto valor = base::campo::deFora<nlohmann::json>(texto.str());
      if (!valor.is_object()) throw std::runtime_error("catálogo das Dazudirs não é um objeto JSON: " + caminho);
      return std::make_shared<const nlohmann::json>(std::move(valor));
    };
    // Named first: GCC 12 destroys a temporary awaited inside a try twice
    // when the work throws.
    auto trabalho = base::emTrabalhador(std::move(ler));
    carga->objeto = co_await std::move(trabalho);
  } catch (...) {
    carga->erro = std::current_exception();
  }
  carga->pronto.disparar();
}

CatalogoDasDazudirs& CatalogoDasDazudirs::compartilhado() {
  static CatalogoDasDazudirs* c = new CatalogoDasDazudirs(base::caminhoDoRecurso("dazudirs/catalogo.json"));
  return *c;
}

CatalogoDasDazudirs::CatalogoDasDazudirs(std::string caminho) : caminho_(std::move(caminho)) {}
CatalogoDasDazudirs::~CatalogoDasDazudirs() = default;

base::Tarefa<CatalogoDasDazudirs::Objeto> CatalogoDasDazudirs::carga() {
  if (!carga_) {
    carga_ = std::make_shared<Carga>();
    base::disparar(ler(caminho_, carga_), "catálogo das Dazudirs");
  }
  // The load outlives this object when a caller still waits on it.
  auto carga = carga_;
  co_await carga->pronto.esperar();
  if (carga->erro) std::rethrow_exception(carga->erro);
  co_return carga->objeto;
}

const nlohmann::json* CatalogoDasDazudirs::objeto() const {
  return carga_ && carga_->objeto ? carga_->objeto.get() : nullptr;
}

std::string _personalidade(const AparenciaDaDazudir& aparencia, const nlohmann::json* catalogo) {
  if (catalogo && catalogo->is_object()) {
    auto it = catalogo->find("mascotes");
    if (it != catalogo->end() && it->is_array()) {
      for (const auto& m : *it) {
        if (!m.is_object() || base::campo::formaDeTexto(m, "id") != aparencia.id) continue;
        auto p = base::campo::texto(m, "personalidade");
        return p.empty() ? kPersonalidadePadrao : p;
      }
    }
  }
  return kPersonalidadePadrao;
}

std::string _personalidade(const AparenciaDaDazudir& aparencia) {
  return _personalidade(aparencia, CatalogoDasDazudirs::carregado());
}

std::string instrucaoDaDazudir(const Dazudir& dazudir, const AparenciaDaDazudir& aparencia,
                               const nlohmann::json* catalogo) {
  std::string s = "Você é " + dazudir.nome +
                  ", uma Dazudir, companheira pessoal. Personalidade: " + _personalidade(aparencia, catalogo) +
                  " Quando precisar de uma decisão, pergunte de forma curta. Rotinas no PC só nas pastas "
                  "liberadas. Objetivos abertos:\n";
  bool primeiro = true;
  for (const auto& o : dazudir.objetivos) {
    if (o.feito) continue;
    if (!primeiro) s += '\n';
    s += "- " + o.texto;
    primeiro = false;
  }
  return s;
}

std::string instrucaoDaDazudir(const Dazudir& dazudir, const AparenciaDaDazudir& aparencia) {
  return instrucaoDaDazudir(dazudir, aparencia, CatalogoDasDazudirs::carregado());
}

} // namespace zerezi
