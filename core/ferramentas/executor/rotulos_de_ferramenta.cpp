#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

bool rotulosEspaco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string rotulosColapsar(std::string_view texto) {
  const std::string aparado = base::aparar(texto);
  std::string r;
  bool emBranco = false;
  for (char c : aparado) {
    if (rotulosEspaco(c)) {
      emBranco = true;
      continue;
    }
    if (emBranco && !r.empty()) r += ' ';
    emBranco = false;
    r += c;
  }
  return r;
}

std::string rotulosCortar(std::string_view texto, std::size_t maximo) {
  std::string r = rotulosColapsar(texto);
  if (base::comprimentoUtf16(r) <= maximo) return r;
  return base::cortarUtf16(r, maximo - 3) + "...";
}

struct RotuloEmCurso {
  const char* ferramenta;
  const char* texto;
  enum class Valor { nenhum, base, bruto, cortado, comando } valor;
  const char* argumento;
};

using ValorDoRotulo = RotuloEmCurso::Valor;

// The fixed texts go through t() where the label is built.
constexpr RotuloEmCurso kRotulosEmCurso[] = {
    {"ler_arquivo", "Lendo", ValorDoRotulo::base, "caminho"},
    {"escrever_arquivo", "Gravando", ValorDoRotulo::base, "caminho"},
    {"editar_arquivo", "Editando", ValorDoRotulo::base, "caminho"},
    {"aplicar_patch", "Aplicando alterações", ValorDoRotulo::nenhum, nullptr},
    {"criar_planilha", "Criando planilha", ValorDoRotulo::base, "caminho"},
    {"editar_planilha", "Editando planilha", ValorDoRotulo::base, "caminho"},
    {"criar_documento", "Criando documento", ValorDoRotulo::base, "caminho"},
    {"editar_documento", "Editando documento", ValorDoRotulo::base, "caminho"},
    {"criar_apresentacao", "Criando apresentação", ValorDoRotulo::base, "caminho"},
    {"editar_apresentacao", "Editando apresentação", ValorDoRotulo::base, "caminho"},
    {"remover_arquivo", "Removendo", ValorDoRotulo::base, "caminho"},
    {"encontrar_arquivos", "Procurando", ValorDoRotulo::bruto, "padrao"},
    {"listar_pasta", "Listando", ValorDoRotulo::base, "caminho"},
    {"buscar_arquivos", "Buscando por", ValorDoRotulo::bruto, "texto"},
    {"pesquisar_internet", "Pesquisando", ValorDoRotulo::cortado, "consulta"},
    {"ver_navegador_aberto", "Lendo a aba aberta no Zerezi", ValorDoRotulo::nenhum, nullptr},
    {"abrir_no_aparelho", "Abrindo", ValorDoRotulo::base, "alvo"},
    {"ver_aparelho", "Lendo a tela do aparelho", ValorDoRotulo::nenhum, nullptr},
    {"controlar_aparelho", "Controlando o aparelho", ValorDoRotulo::bruto, "acao"},
    {"rodar_comando", "Executando", ValorDoRotulo::comando, "comando"},
    {"validar_projeto", "Validando projeto", ValorDoRotulo::nenhum, nullptr},
    {"delegar_em_segundo_plano", "Delegando", ValorDoRotulo::bruto, "titulo"},
    {"ver_trabalhos_em_segundo_plano", "Consultando trabalhadores", ValorDoRotulo::nenhum, nullptr},
    {"orientar_trabalho_em_segundo_plano", "Orientando", ValorDoRotulo::bruto, "id"},
    {"cancelar_trabalho_em_segundo_plano", "Cancelando", ValorDoRotulo::bruto, "id"},
    {"gerar_imagem", "Gerando imagem", ValorDoRotulo::nenhum, nullptr},
    {"capturar_pagina_local", "Capturando página local", ValorDoRotulo::nenhum, nullptr},
    {"perguntar_a_pessoa", "Esperando sua resposta", ValorDoRotulo::nenhum, nullptr},
    {"editar_notebook", "Editando notebook", ValorDoRotulo::base, "caminho"},
};

} // namespace

namespace ferramentas {

std::string textoDoArgumento(const nlohmann::ordered_json& argumentos, const char* chave) {
  if (!argumentos.is_object()) return {};
  auto it = argumentos.find(chave);
  if (it == argumentos.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::string _base(std::string_view caminho) {
  std::string_view ultima;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i <= caminho.size(); ++i) {
    if (i == caminho.size() || caminho[i] == '/' || caminho[i] == '\\') {
      if (i > inicio) ultima = caminho.substr(inicio, i - inicio);
      inicio = i + 1;
    }
  }
  return ultima.empty() ? std::string(caminho) : std::string(ultima);
}

std::string _cortarRotulo(std::string_view texto) { return rotulosCortar(texto, 54); }

std::string _resumirComando(std::string_view comando) { return rotulosCortar(comando, 60); }

std::string _rotuloCurto(const Ferramenta& ferramenta, const nlohmann::ordered_json& argumentos) {
  if (ferramenta.nome == "rodar_comando") return _resumirComando(textoDoArgumento(argumentos, "comando"));
  if (ferramenta.nome == "aplicar_patch") {
    std::size_t n = 0;
    if (argumentos.is_object()) {
      auto it = argumentos.find("alteracoes");
      // Anything but a list counts as no change.
      if (it != argumentos.end() && it->is_array()) n = it->size();
    }
    return std::to_string(n) + " alteração(ões)";
  }
  if (ferramenta.nome == "validar_projeto") return "projeto";
  if (argumentos.is_object() && argumentos.contains("caminho"))
    return _base(textoDoArgumento(argumentos, "caminho"));
  return _base(ferramenta.nome);
}

} // namespace ferramentas

std::string rotuloEmCurso(const PedidoFerramenta& pedido) {
  const auto& args = pedido.argumentos.json();
  for (const auto& r : kRotulosEmCurso) {
    if (pedido.nome != r.ferramenta) continue;
    std::string rotulo = t(r.texto);
    if (r.valor == ValorDoRotulo::nenhum) return rotulo;
    const std::string valor = ferramentas::textoDoArgumento(args, r.argumento);
    if (pedido.nome == "controlar_aparelho") return rotulo + ": " + valor;
    if (pedido.nome == "delegar_em_segundo_plano" && !(args.is_object() && args.contains("titulo")))
      return rotulo + " " + std::string(t("trabalho em segundo plano"));
    switch (r.valor) {
    case ValorDoRotulo::base: return rotulo + " " + ferramentas::_base(valor);
    case ValorDoRotulo::cortado: return rotulo + " " + ferramentas::_cortarRotulo(valor);
    case ValorDoRotulo::comando: return rotulo + " " + ferramentas::_resumirComando(valor);
    default: return rotulo + " " + valor;
    }
  }
  return std::string(t("Usando")) + " " + pedido.nome;
}

std::string rotuloDeFerramentaRemota(std::string_view nome) {
  const std::string aparado = base::aparar(nome);
  // Letters and digits of ASCII and U+00C0..U+00FF stay; every other run is one space.
  std::string r;
  bool separar = false;
  for (std::size_t i = 0; i < aparado.size();) {
    const unsigned char c = static_cast<unsigned char>(aparado[i]);
    std::size_t n = 1;
    bool fica = false;
    if (c < 0x80) {
      fica = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    } else if ((c == 0xC3) && i + 1 < aparado.size()) {
      // U+00C0..U+00FF are C3 80..C3 BF in UTF-8.
      const unsigned char d = static_cast<unsigned char>(aparado[i + 1]);
      fica = d >= 0x80 && d <= 0xBF;
      n = 2;
    } else {
      n = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 1;
    }
    n = std::min(n, aparado.size() - i);
    if (fica) {
      if (separar && !r.empty()) r += ' ';
      separar = false;
      r.append(aparado, i, n);
    } else {
      separar = true;
    }
    i += n;
  }
  if (r.empty()) return t("Ferramenta da ZU");
  if (r[0] >= 'a' && r[0] <= 'z') {
    r[0] = static_cast<char>(r[0] - 'a' + 'A');
  } else if (static_cast<unsigned char>(r[0]) == 0xC3 && r.size() > 1) {
    // à..þ upper-case to À..Þ (÷ has no capital).
    const unsigned char d = static_cast<unsigned char>(r[1]);
    if (d >= 0xA0 && d <= 0xBE && d != 0xB7) r[1] = static_cast<char>(d - 0x20);
  }
  return r;
}

} // namespace zerezi
