#pragma once
// A small RAII layer over the SQLite C API: connection, statement,
// transaction, and the binding's error with its result code.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zerezi::sqlite {

// One SQLite value: NULL, INTEGER, REAL, TEXT or BLOB.
using Valor = std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>>;
// The same value seen where the statement holds it, valid until its next step.
using Vista = std::variant<std::monostate, std::int64_t, double, std::string_view, std::span<const std::uint8_t>>;

// An error of the SQLite binding; `codigo` is the extended result code.
class Erro : public std::runtime_error {
public:
  Erro(int codigo, const std::string& mensagem) : std::runtime_error(mensagem), codigo_(codigo) {}
  int codigo() const noexcept { return codigo_; }
  int codigoPrimario() const noexcept { return codigo_ & 0xff; }

private:
  int codigo_;
};

enum class Modo { somenteLeitura, leituraEEscrita, criar };

class Comando {
public:
  Comando() = default;
  Comando(sqlite3* bd, std::string_view sql);
  Comando(Comando&& o) noexcept;
  Comando& operator=(Comando&& o) noexcept;
  ~Comando();
  Comando(const Comando&) = delete;
  Comando& operator=(const Comando&) = delete;

  // Parameters count from 1.
  Comando& ligar(int indice, const Valor& valor);
  Comando& ligar(int indice, std::string_view texto);
  Comando& ligar(int indice, const std::string& texto) { return ligar(indice, std::string_view(texto)); }
  Comando& ligar(int indice, const char* texto) { return ligar(indice, std::string_view(texto)); }
  Comando& ligar(int indice, std::int64_t numero);
  Comando& ligarNulo(int indice);
  void ligarTodos(const std::vector<Valor>& valores);

  // One step: true while a row is there.
  bool passo();
  // Runs to the end, discarding rows.
  void executar();
  void reiniciar();

  int colunas() const;
  std::string nomeDaColuna(int i) const;
  Valor valor(int i) const;
  // The same value written over `destino`, reusing its text's buffer.
  void lerValor(int i, Valor& destino) const;
  // The value with no copy: a record takes its text straight from here.
  Vista vista(int i) const;
  // '' for NULL.
  std::string texto(int i) const;
  std::int64_t inteiro(int i) const;
  bool nulo(int i) const;

private:
  [[noreturn]] void falhar(int rc) const;
  sqlite3* bd_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
};

class Conexao;

// A statement the connection keeps prepared, lent for one run: reset and
// unbound when the loan ends, so it holds no read snapshot between runs.
// A loan ends before its connection closes.
class ComandoGuardado {
public:
  ComandoGuardado(ComandoGuardado&& o) noexcept;
  ComandoGuardado& operator=(ComandoGuardado&&) = delete;
  ~ComandoGuardado();
  Comando& operator*() const { return *c_; }
  Comando* operator->() const { return c_; }

private:
  friend class Conexao;
  ComandoGuardado(Comando* c, bool* emUso) : c_(c), emUso_(emUso) {}
  explicit ComandoGuardado(std::unique_ptr<Comando> proprio) : c_(proprio.get()), proprio_(std::move(proprio)) {}
  Comando* c_;
  bool* emUso_ = nullptr;
  // The nested run's own statement, finalized with the loan.
  std::unique_ptr<Comando> proprio_;
};

class Conexao {
public:
  Conexao() = default;
  Conexao(const std::string& caminho, Modo modo);
  Conexao(Conexao&& o) noexcept;
  Conexao& operator=(Conexao&& o) noexcept;
  ~Conexao();
  Conexao(const Conexao&) = delete;
  Conexao& operator=(const Conexao&) = delete;

  bool aberta() const noexcept { return bd_ != nullptr; }
  const std::string& caminho() const noexcept { return caminho_; }
  // Closes now; an error of the close itself is raised.
  void fechar();

  // Runs one or more statements without parameters.
  void executar(const std::string& sql);
  Comando preparar(std::string_view sql);
  // For a fixed query the application runs again and again (opening a
  // conversation): prepared once per connection. A query already lent out
  // is prepared anew for the nested run.
  ComandoGuardado guardado(std::string_view sql);
  // The first value of the first row as text; '' without one.
  std::string primeiroTexto(std::string_view sql);
  std::int64_t primeiroInteiro(std::string_view sql);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int mudancas() const;
  bool emTransacao() const;
  sqlite3* bruto() const noexcept { return bd_; }

private:
  struct Guardado {
    std::string sql;
    Comando comando;
    bool emUso = false;
  };

  sqlite3* bd_ = nullptr;
  std::string caminho_;
  // Stable addresses: a loan points into its entry.
  std::vector<std::unique_ptr<Guardado>> guardados_;
};

enum class TipoDeTransacao { adiada, imediata, exclusiva };

// Rolls back unless confirmed.
class Transacao {
public:
  Transacao(Conexao& c, TipoDeTransacao tipo = TipoDeTransacao::imediata);
  ~Transacao();
  Transacao(const Transacao&) = delete;
  Transacao& operator=(const Transacao&) = delete;
  void confirmar();

private:
  Conexao& c_;
  bool ativa_ = true;
};

// A text as an SQL string literal, every ' doubled.
std::string literal(std::string_view texto);

} // namespace zerezi::sqlite
