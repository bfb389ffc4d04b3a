/*
 * Turns a value into text so that two states can be compared as strings. A caller labels a part
 * with Name, hands the value to Visit and reads the result with Text; everything is appended to
 * one string stream. Visit picks a branch at compile time from what the type is or which methods
 * it has, and calls itself for what lies inside. Classes without such methods are split by Fields
 * into their members, whose number comes from FieldCount or MemberCount. Addresses are part of the
 * text, so dumps are comparable within one run of the process.
 */
#pragma once
// A text dump of a value, field by field, whatever its type: aggregates are walked member by
// member (no list of fields to keep up to date), containers item by item, records through
// their stored bytes, owned objects through what they own and references by address.
// A type the dump cannot walk fails to compile, so nothing is left out silently.
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/PXLists.h"

namespace zx::statedump {

// Declared ahead because the HasDumpOf concept names a tDumper reference before the class body
// appears.
class tDumper;

// Overloads of this customisation point dump types the generic walk cannot take apart (they
// live beside the dumper for the types that need them).
template <class T> struct tDumpOf;

// The number of members of a class whose members are all public but that has constructors
// (so it cannot be counted): given by hand beside the dumper; a wrong number fails to compile.
template <class T> inline constexpr size_t MemberCount = 0;

namespace detail {

// Converts to any member type: counts an aggregate's members (never called).
struct tAnyField {
    // Lets one placeholder stand for a member of whatever type the compiler asks for. It has no
    // body because it appears only inside a requires expression, which is checked but not run.
    template <class T> operator T() const;
};

// Asks whether T can be brace-initialised from as many placeholders as there are indices. The
// comma expression throws the index away and uses it just to repeat the placeholder: indices 0, 1,
// 2 give T{any, any, any}. Because the test sits in a requires expression, an initialiser too many
// makes the result false instead of stopping the build.
template <class T, size_t... I> constexpr bool BracesTake(std::index_sequence<I...>) {
    return requires { T{((void)I, tAnyField{})...}; };
}

// The count at which FieldCount gives up, and the bound Fields checks against. A class of 80
// members and one of 200 both count as 80, so Fields refuses 80 and the largest class it takes
// apart has 79. Raising this number needs matching branches in Fields: the chain there has no
// final else, so a count without a branch would print no members.
inline constexpr size_t MaxFields = 80;

// Finds the member count by trying one initialiser more at each step and stopping at the first
// refusal. For a struct of three ints it accepts 1, 2 and 3, is refused at 4 and returns 3. This
// relies on each smaller count being accepted as well, which holds when the members left without
// an initialiser can be built from empty braces.
template <class T, size_t N = 0> constexpr size_t FieldCount() {
    if constexpr (N >= MaxFields) return N;
    else if constexpr (BracesTake<T>(std::make_index_sequence<N + 1>{})) return FieldCount<T, N + 1>();
    else return N;
}

// This trait and those below recognise one library template each: the primary template says no and
// the partial specialisation says yes. They match that exact template, not a const version of it
// nor a class derived from it, which is why Visit asks with U, the type without const.
template <class T> struct IsUniquePtr : std::false_type {};
// The deleter is a parameter of its own, so owners with a custom deleter match as well as plain
// ones.
template <class T, class D> struct IsUniquePtr<std::unique_ptr<T, D>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsFunction : std::false_type {};
// Splitting the signature into result and argument pack makes a std::function of any signature
// match.
template <class R, class... A> struct IsFunction<std::function<R(A...)>> : std::true_type {};
template <class T> struct IsAtomic : std::false_type {};
// An atomic can be neither copied nor split into members, so Visit needs to know it by name and
// load its value.
template <class T> struct IsAtomic<std::atomic<T>> : std::true_type {};
template <class T> struct IsPair : std::false_type {};
// A pair has public members but also constructors, so it is no aggregate and the member walk would
// not accept it. Map entries are pairs, with a const key, and match here too.
template <class A, class B> struct IsPair<std::pair<A, B>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsBitset : std::false_type {};
// The parameter is a number and not a type, so a bitset of any width matches.
template <size_t N> struct IsBitset<std::bitset<N>> : std::true_type {};

} // namespace detail

// True when a specialisation of tDumpOf with a fitting static Dump exists; the primary template is
// only declared, so for other types the expression is invalid and the answer is no. The
// specialisation has to be visible before the type is first visited, since the compiler settles
// the answer for a type once and may not change it later in the same translation unit.
template <class T> concept HasDumpOf = requires(tDumper& d, const T& v) { tDumpOf<T>::Dump(d, v); };

// Collects the dump of any number of values in one stream. The public writers exist so that a
// tDumpOf specialisation, which cannot reach the stream itself, can add its own text and pass
// inner values back to Visit. The string stream cannot be copied, so neither can the dumper; it is
// handed on by reference.
class tDumper {
public:
    // Returns a copy of what was written so far and clears nothing, so it can be read midway and
    // the dump continued after it.
    std::string Text() const { return FOut.str(); }

    // Starts a new line before the label, so a difference between two dumps falls on the line of
    // the part it belongs to. The text of a dump that begins with a label therefore begins with a
    // line break.
    void Name(const std::string& Label) { FOut << "\n" << Label << ": "; }

    // Writes the length in front of the bytes, so that runs of different length cannot read alike.
    // The two bytes 0x0a and 0xff give <2:0aff>, and an empty vector gives <0:>.
    void Bytes(const std::vector<uint8_t>& b) {
        FOut << "<" << b.size() << ":";
        // The width holds for one output only and is set again for each byte, or 0x0a would shrink
        // to a single digit. The cast to int makes the stream print a number and not a character.
        // Going back to decimal matters because the stream is shared: later integers, and the
        // length of the next byte run, would otherwise come out in hex.
        for (uint8_t x : b) FOut << std::hex << std::setw(2) << std::setfill('0') << int(x) << std::dec;
        FOut << ">";
    }
    // The pointer is printed as a decimal number, since the text a stream gives a raw pointer is
    // left to the library. On the usual platforms null comes out as @0.
    void Address(const void* p) { FOut << "@" << reinterpret_cast<uintptr_t>(p); }
    // Adds the text as it stands, without quotes, escapes or a separator; a caller that writes
    // several words has to keep them apart itself.
    void Word(const std::string& w) { FOut << w; }

    // Writes v in the form the first matching branch gives it. The order of the branches is part
    // of the rule, because many types fit more than one: a bool is also integral, and std::array
    // is both a container and an aggregate. Branches that are not chosen are discarded at compile
    // time, so they may use methods the type does not have. A new branch for a special type has to
    // stand before the broader ones that would also take it.
    template <class T> void Visit(const T& v) {
        using U = std::remove_cv_t<T>;
        // Asked first, so a hand-written tDumpOf wins over everything below, even for a type that
        // another branch could handle.
        if constexpr (HasDumpOf<U>) {
            tDumpOf<U>::Dump(*this, v);
        } else if constexpr (std::is_same_v<U, bool>) {
            // Has to come before the integral branch, which would also accept a bool and print 1
            // or 0, not to be told from an integer.
            FOut << (v ? "T" : "F");
        } else if constexpr (std::is_enum_v<U>) {
            // A scoped enum has no stream output of its own, so its number is written. Two
            // enumerators with the same value look the same in the dump.
            FOut << static_cast<long long>(v);
        } else if constexpr (std::is_integral_v<U>) {
            // The unary plus promotes small types to int. Without it a uint8_t of 65 would be
            // printed as the letter A, and a 0 as an invisible character.
            FOut << +v;
        } else if constexpr (std::is_floating_point_v<U>) {
            // Seventeen significant digits are enough to tell any two different doubles apart: 0.1
            // is written as 0.10000000000000001, while the default of six digits would hide small
            // changes. The precision stays set on the stream, which does no harm to the other
            // branches because it affects floating-point output only.
            FOut << std::setprecision(17) << v;
        } else if constexpr (std::is_same_v<U, std::string>) {
            // Quoting also escapes quotes and backslashes inside the text, so a string that
            // contains a quote followed by a comma cannot pass for the end of the field. An empty
            // string still shows as a pair of quotes.
            FOut << std::quoted(v);
        } else if constexpr (std::is_pointer_v<U> || std::is_member_pointer_v<U>) {
            // A raw pointer is written as a number and not followed, so references back to a
            // parent end here and a pointer to a destroyed object is not read through. This holds
            // for const char* too: its address appears, not its text. A pointer to member cannot
            // be cast to void*, so the dump records only whether it is null.
            if constexpr (std::is_pointer_v<U>) Address(reinterpret_cast<const void*>(v));
            else FOut << (v ? "mp" : "null");
        } else if constexpr (detail::IsUniquePtr<U>::value || detail::IsSharedPtr<U>::value) {
            using E = typename U::element_type;
            // The address goes out before the contents, so replacing an object by an equal one at
            // another place still shows as a change.
            Address(v.get());
            // A null owner ends with its address alone; going on would dereference it.
            if (!v) return;
            // An object known only through its base is compared by its address and its class.
            if constexpr (std::is_polymorphic_v<E> && !HasDumpOf<E> && !Walkable<E>()) FOut << "(" << typeid(*v).name() << ")";
            else {
                // An element type that is not polymorphic also arrives here when no branch fits
                // it; the nested Visit then stops the build.
                FOut << "{";
                // Visits the object by its declared element type, so what a derived class adds
                // appears only if a virtual method called on the way writes it. Ownership is
                // followed by recursion, one level for each owned object in a chain. Shared
                // pointers that own each other in a circle would therefore never end, and an
                // object shared by two owners is written out under both.
                Visit(*v);
                FOut << "}";
            }
        } else if constexpr (detail::IsFunction<U>::value) {
            // The target of a std::function cannot be compared or printed in general, so only set
            // or empty is recorded. Exchanging one callback for another leaves this part of the
            // text the same.
            FOut << (v ? "fn" : "nofn");
        } else if constexpr (detail::IsAtomic<U>::value) {
            // Loads the value once and visits the plain copy, which then takes the branch of its
            // own type: an atomic bool prints as T or F. The load is atomic but the dump around it
            // is not a snapshot, so members read one after another can stem from different moments
            // while other threads are running.
            Visit(v.load());
        } else if constexpr (std::is_same_v<U, std::mutex>) {
            // A mutex has no readable state, so a fixed word holds its place. The branch lets a
            // class that contains one still be walked member by member. The mutex is not locked
            // here; a caller that needs a consistent dump has to keep other threads away itself.
            FOut << "mutex";
        } else if constexpr (std::is_same_v<U, std::thread::id>) {
            // A thread id offers stream output and nothing else to look into. Equal ids give equal
            // text within a run.
            FOut << v;
        } else if constexpr (requires { typename U::rep; typename U::period; v.count(); }) {
            // Matches std::chrono durations and writes the tick count without its unit: 1500
            // milliseconds and 1500 seconds both read 1500. The unit belongs to the type, so it
            // cannot differ between two dumps of the same member. A time_point has the same two
            // type names but no count(), so it does not match here.
            Visit(v.count());
        } else if constexpr (requires { v.InPos(); v.OutPos(); v.ElementSize(); }) {
            // A queue: how many entries it holds (blanked ones too) and, where they are
            // pointers, what they point at; not where in its ring they lie.
            FOut << "q" << v.Count() << "/" << v.ElementSize();
            // Only queues that offer Items() list their entries. For the others the count and the
            // element size are the whole record, for example q3/4 for three entries of four bytes.
            if constexpr (requires { v.Items(); }) {
                FOut << "[";
                // Declaring x as a pointer makes the build fail if Items() should yield anything
                // else. The entries are written as addresses and not followed, so a change inside
                // an entry does not show here.
                for (const auto* x : v.Items()) Address(x), FOut << ",";
                FOut << "]";
            }
        } else if constexpr (requires { U::Owning; v.begin(); } && !requires { requires U::Owning; }) {
            // A list that only refers: its items by address.
            FOut << "[";
            // The items belong to someone else, so they are named by address and not read through.
            // A list whose Owning is true does not match this branch and goes on to the ones
            // below. An empty list gives a bare pair of brackets.
            for (const auto* x : v) Address(x), FOut << ",";
            FOut << "]";
        } else if constexpr (detail::IsPair<U>::value) {
            // Both halves go through Visit, so they may be of any type the dump knows. A map from
            // 1 to the string a is written by the container branch and this one together as
            // [(1,"a"),].
            FOut << "(";
            Visit(v.first);
            FOut << ",";
            Visit(v.second);
            FOut << ")";
        } else if constexpr (detail::IsOptional<U>::value) {
            // A value that is present is written without any mark around it, and an absent one as
            // the bare word none. For an optional string the two stay distinct, since the text
            // none would appear in quotes.
            if (v) Visit(*v);
            else FOut << "none";
        } else if constexpr (detail::IsBitset<U>::value) {
            // The highest bit comes first: a bitset of eight bits holding 5 is written 00000101.
            FOut << v.to_string();
        } else if constexpr (requires { v.str(); }) {
            // Takes classes that can give their own text. The explicit std::string allows str() to
            // return a character pointer or a view as well as a string. As this is asked before
            // the byte and stream branches, a type that offers both shows readable text and not
            // hex.
            FOut << std::quoted(std::string(v.str()));
        } else if constexpr (requires { v.ToBytes(); }) {
            // The result is kept in a local because begin and end have to come from the same
            // object; calling ToBytes twice could give iterators into two different temporaries.
            const auto b = v.ToBytes();
            // Copies into a vector because Bytes takes nothing else, so ToBytes may return an
            // array or another container with iterators over bytes.
            Bytes(std::vector<uint8_t>(b.begin(), b.end()));
        } else if constexpr (requires(tPXStream& S) { v.Store(S); }) {
            // A fresh stream, so the bytes written below are this object's record and nothing
            // before it.
            tPXStream S;
            v.Store(S);
            // The object's own address is written as well, which the ToBytes and SaveToStream
            // branches do not do. Two objects with equal records at different places therefore
            // give different text, and so does one object after it has been moved elsewhere. A
            // type that has both ToBytes and Store is taken by the earlier branch and shows no
            // address.
            Address(&v);
            Bytes(S.Bytes());
        } else if constexpr (requires(tPXStream& S) { v.SaveToStream(S); }) {
            // Reached by types without Store. It stands before the container branch, so a list
            // that can save itself is dumped by its saved bytes and not item by item. What
            // SaveToStream leaves out is then missing from the dump as well.
            tPXStream S;
            v.SaveToStream(S);
            Bytes(S.Bytes());
        } else if constexpr (requires { v.begin(); v.end(); }) {
            // Takes whatever can be iterated, in the order of its iterators. std::array is an
            // aggregate too and has to be caught here first: its items can be of any number this
            // way, while the member walk would see one inner array.
            FOut << "[";
            for (const auto& x : v) {
                // Each item picks its own branch, so raw pointers in a container end as addresses
                // while unique_ptr items are followed. A vector of the integers 1 and 2 gives
                // [1,2,].
                Visit(x);
                FOut << ",";
            }
            FOut << "]";
        } else if constexpr (std::is_aggregate_v<U>) {
            FOut << "{";
            // The count is worked out at compile time, so a member added to the struct enters the
            // dump without any change here. A struct holding 3 and true is written {3,T,;}: each
            // field adds its comma, Fields adds the semicolon and this branch the braces.
            Fields<detail::FieldCount<U>()>(v);
            FOut << "}";
        } else if constexpr (MemberCount<U> > 0) {
            FOut << "{";
            // For classes with constructors, where trying initialisers would test the constructors
            // and not the members. The count comes from a specialisation of MemberCount, which has
            // to be raised by hand when the class gains a member. Aggregates do not get this far,
            // so giving one a MemberCount has no effect.
            Fields<MemberCount<U>>(v);
            FOut << "}";
        } else {
            // The condition depends on U, so it fails only when the branch is really chosen for
            // some type; a plain false could be rejected by a compiler as soon as it read the
            // template. A type that ends here needs a tDumpOf, a MemberCount if its members are
            // public, or one of the methods asked for above.
            static_assert(sizeof(U) == 0, "the state dump cannot walk this type: give it a tDumpOf");
        }
    }

    // Tells the smart pointer branch whether an object of a polymorphic class can be shown from
    // the inside or has to be named by address and class. A class with virtual functions is never
    // an aggregate, so for those the other three tests decide. SaveToStream is not among them: a
    // polymorphic class that has only that method is named by address and class when reached
    // through an owner.
    template <class T> static constexpr bool Walkable() {
        // The methods are tried on a const object, as in Visit, so a Store that is not const does
        // not count in either place. These tests repeat conditions of Visit; when one of those
        // changes, this line has to change with it.
        return std::is_aggregate_v<T> || MemberCount<T> > 0 || requires(const T& v, tPXStream& S) { v.Store(S); } ||
               requires(const T& v) { v.ToBytes(); };
    }

private:
    // Ends each member with a comma, the last one too. Without it the pairs 1, 23 and 12, 3 would
    // both read 123.
    template <class T> void Field(const T& v) {
        Visit(v);
        FOut << ",";
    }
    // Splits an object into its members by structured bindings and writes them in the order of
    // their declaration. A binding has to spell out as many names as the class has members, so
    // there is one branch for each count, and if constexpr keeps the compiler from checking v
    // against the others. FieldCount or MemberCount supplies n; a count above 0 that is not the
    // real number of members stops the build at the binding.
    template <size_t n, class T> void Fields(const T& v) {
        // FieldCount stops at the bound, so a count of 80 means 80 or more and cannot be trusted
        // as a number of names. Stopping here gives a clear message in place of a complaint about
        // the bindings.
        static_assert(n < detail::MaxFields, "too many members for the state dump");
        // A binding needs at least one name, so a count of 0 has a branch of its own that declares
        // nothing. The object then shows as {;}.
        if constexpr (n == 0) {
        }
        else if constexpr (n == 1) {
            // The reference avoids a copy of v, which would not compile for a class holding a
            // mutex, an atomic or a unique_ptr. Since v is const, the names are const as well, and
            // the walk cannot change the state it records.
            auto& [f0] = v;
            // A struct whose single member is the integer 7 comes out as {7,;}.
            Field(f0);
        }
        else if constexpr (n == 2) {
            // The names follow the order of declaration. Moving a member to another place in its
            // class therefore changes the text although no value has changed, which matters if a
            // dump is compared with stored text.
            auto& [f0, f1] = v;
            // The calls are separate statements, so they run from left to right. As arguments of
            // one ordinary function call their order would not be fixed, and the fields could come
            // out mixed up.
            Field(f0); Field(f1);
        }
        else if constexpr (n == 3) {
            // The compiler compares the number of names with the class: three names for a class of
            // two or four members are an error. This is where a wrong MemberCount comes to light.
            auto& [f0, f1, f2] = v;
            // Members that are structs themselves start a walk of their own. With 1, 2 and an
            // inner struct of 3 and 4 the text is {1,2,{3,4,;},;}, where the inner part closes
            // before the outer one goes on.
            Field(f0); Field(f1); Field(f2);
        }
        else if constexpr (n == 4) {
            // A bit-field may be among the members. A reference cannot refer to one directly, but
            // Field takes a const reference, for which the compiler makes a temporary copy of the
            // value.
            auto& [f0, f1, f2, f3] = v;
            Field(f0); Field(f1); Field(f2); Field(f3);
        }
        else if constexpr (n == 5) {
            // Static members are neither initialised by braces nor bound to names, so they are
            // absent from both the count and the dump. State kept in them has to be visited
            // separately.
            auto& [f0, f1, f2, f3, f4] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4);
        }
        else if constexpr (n == 6) {
            // The member types may all differ: each Field call is a separate instantiation, and
            // Visit chooses the branch for each member afresh.
            auto& [f0, f1, f2, f3, f4, f5] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5);
        }
        else if constexpr (n == 7) {
            // The text holds no member names, so a difference is traced by counting commas at the
            // outer level. In {1,2,3,4,5,9,7,;} the value 9 is the sixth and belongs to f5.
            auto& [f0, f1, f2, f3, f4, f5, f6] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6);
        }
        else if constexpr (n == 8) {
            // A member that is a struct takes one placeholder, because the placeholder converts to
            // the whole inner struct. A class of seven integers and one inner struct of three
            // members therefore counts 8 and lands here, not at 10.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7);
        }
        else if constexpr (n == 9) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8);
        }
        else if constexpr (n == 10) {
            // A container member counts as one name whatever it holds; its items are written
            // inside brackets by the container branch of Visit.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9);
        }
        else if constexpr (n == 11) {
            // Raw array members do not fit this scheme, because a placeholder cannot become an
            // array and fills its elements one by one. Seven integers and an int[4] count 7 + 4 =
            // 11 and arrive here, while the binding wants 8 names, so the build stops. Such a
            // class needs a tDumpOf or a std::array in place of the raw one. MemberCount does not
            // help, as Visit asks for an aggregate first.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10);
        }
        else if constexpr (n == 12) {
            // The pattern for adding a branch: for a count of n the names run from f0 to f(n-1),
            // here f0 to f11, and each of them gets one Field call in the same order.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11);
        }
        else if constexpr (n == 13) {
            // The bound members have to belong to one class. If some are declared in a base and
            // some in the derived class, the language allows no binding, and the type needs a
            // tDumpOf.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12);
        }
        else if constexpr (n == 14) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13);
        }
        else if constexpr (n == 15) {
            // A class with an anonymous union cannot be bound either. Which of its alternatives is
            // valid could not be known here anyway, so this too is a case for a tDumpOf.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14);
        }
        else if constexpr (n == 16) {
            // The members have to be accessible from tDumper. For a class dumped through
            // MemberCount this means public data; a private member makes the binding an error and
            // does not get skipped.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15);
        }
        else if constexpr (n == 17) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16);
        }
        else if constexpr (n == 18) {
            // Padding between members does not reach the text, since values are read one by one.
            // Comparing the raw memory of two equal objects could report differences in those
            // unused bytes.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17);
        }
        else if constexpr (n == 19) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18);
        }
        else if constexpr (n == 20) {
            // For an aggregate of this size FieldCount has tried 21 initialiser lists: those with
            // 1 to 20 placeholders were accepted and the one with 21 was refused.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19);
        }
        else if constexpr (n == 21) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20);
        }
        else if constexpr (n == 22) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21);
        }
        else if constexpr (n == 23) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22);
        }
        else if constexpr (n == 24) {
            // When a class of 24 members gains one, an aggregate moves to the next branch by
            // itself. A class with a MemberCount of 24 stops the build at this binding until the
            // number is raised to 25.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23);
        }
        else if constexpr (n == 25) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24);
        }
        else if constexpr (n == 26) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25] = v;
            // The compiler checks the names against the class but not the calls against the names.
            // If a Field call were lost from a line like this one, the code could still compile,
            // and that member would be missing from the text.
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25);
        }
        else if constexpr (n == 27) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26);
        }
        else if constexpr (n == 28) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27);
        }
        else if constexpr (n == 29) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28);
        }
        else if constexpr (n == 30) {
            // The walk is not limited to the outer class: a struct of 30 members may hold others
            // of up to 79, as each level counts and binds on its own.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29);
        }
        else if constexpr (n == 31) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30);
        }
        else if constexpr (n == 32) {
            // A mutable member is bound without const even though v is const. Field takes it by
            // const reference again, so it is treated like its neighbours.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31);
        }
        else if constexpr (n == 33) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32);
        }
        else if constexpr (n == 34) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33);
        }
        else if constexpr (n == 35) {
            // Default member initialisers do not stop a class from being an aggregate, so it still
            // counts itself. Giving it a constructor does: from then on it needs a MemberCount, 35
            // for a class of this size, or Visit refuses it.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34);
        }
        else if constexpr (n == 36) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35);
        }
        else if constexpr (n == 37) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36);
        }
        else if constexpr (n == 38) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37);
        }
        else if constexpr (n == 39) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38);
        }
        else if constexpr (n == 40) {
            // Each else if lies inside the else of the one before. For a count of 40 the
            // conditions from 0 to 40 are evaluated, and everything after this branch is discarded
            // in one piece. The conditions exclude one another, so their order does not affect the
            // result.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39);
        }
        else if constexpr (n == 41) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40);
        }
        else if constexpr (n == 42) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41);
        }
        else if constexpr (n == 43) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42);
        }
        else if constexpr (n == 44) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43);
        }
        else if constexpr (n == 45) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44);
        }
        else if constexpr (n == 46) {
            // Two members that own the same object through shared pointers both write it out in
            // full, so one change inside it can show at two places in the text.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45);
        }
        else if constexpr (n == 47) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46);
        }
        else if constexpr (n == 48) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47);
        }
        else if constexpr (n == 49) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48);
        }
        else if constexpr (n == 50) {
            // When a member cannot be walked, the static assertion in Visit fails for the member's
            // own type and not for the class of 50 around it, so the type to look for is the U of
            // that innermost instantiation.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49);
        }
        else if constexpr (n == 51) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50);
        }
        else if constexpr (n == 52) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51);
        }
        else if constexpr (n == 53) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52);
        }
        else if constexpr (n == 54) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53);
        }
        else if constexpr (n == 55) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54);
        }
        else if constexpr (n == 56) {
            // A member with little to show still leaves its comma; an empty string gives a pair of
            // quotes and one. This branch thus writes 56 commas at its own level whatever the
            // values are, and positions line up between two dumps of the same type.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55);
        }
        else if constexpr (n == 57) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56);
        }
        else if constexpr (n == 58) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57);
        }
        else if constexpr (n == 59) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58);
        }
        else if constexpr (n == 60) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59);
        }
        else if constexpr (n == 61) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60);
        }
        else if constexpr (n == 62) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61);
        }
        else if constexpr (n == 63) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62);
        }
        else if constexpr (n == 64) {
            // A large table need not bring a class near the bound: 63 integers and a std::array of
            // 100 items count 64. The items pass through the container branch, to which the bound
            // does not apply.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63);
        }
        else if constexpr (n == 65) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64);
        }
        else if constexpr (n == 66) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65);
        }
        else if constexpr (n == 67) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66);
        }
        else if constexpr (n == 68) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67);
        }
        else if constexpr (n == 69) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68);
        }
        else if constexpr (n == 70) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69);
        }
        else if constexpr (n == 71) {
            // Grouping is the way to keep a big class within the bound. Of 90 members, moving 20
            // into an inner struct leaves 70 and the struct itself, which makes 71, and the inner
            // 20 are counted on their own.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69); Field(f70);
        }
        else if constexpr (n == 72) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70, f71] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69); Field(f70); Field(f71);
        }
        else if constexpr (n == 73) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69); Field(f70); Field(f71); Field(f72);
        }
        else if constexpr (n == 74) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72, f73] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69); Field(f70); Field(f71); Field(f72); Field(f73);
        }
        else if constexpr (n == 75) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72, f73, f74] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69); Field(f70); Field(f71); Field(f72); Field(f73); Field(f74);
        }
        else if constexpr (n == 76) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72, f73, f74, f75] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69); Field(f70); Field(f71); Field(f72); Field(f73); Field(f74); Field(f75);
        }
        else if constexpr (n == 77) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72, f73, f74, f75, f76] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69); Field(f70); Field(f71); Field(f72); Field(f73); Field(f74); Field(f75); Field(f76);
        }
        else if constexpr (n == 78) {
            // A class of this size can take one member more before the assertion at the top of
            // Fields refuses it.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72, f73, f74, f75, f76, f77] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69); Field(f70); Field(f71); Field(f72); Field(f73); Field(f74); Field(f75); Field(f76); Field(f77);
        }
        else if constexpr (n == 79) {
            // The largest count that passes the assertion. FieldCount returns 79 only after a list
            // of 80 placeholders was refused, so here the number is exact and not the bound at
            // which counting stops.
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72, f73, f74, f75, f76, f77, f78] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69); Field(f70); Field(f71); Field(f72); Field(f73); Field(f74); Field(f75); Field(f76); Field(f77); Field(f78);
        }
        else if constexpr (n == 80) {
            auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61, f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72, f73, f74, f75, f76, f77, f78, f79] = v;
            Field(f0); Field(f1); Field(f2); Field(f3); Field(f4); Field(f5); Field(f6); Field(f7); Field(f8); Field(f9); Field(f10); Field(f11); Field(f12); Field(f13); Field(f14); Field(f15); Field(f16); Field(f17); Field(f18); Field(f19); Field(f20); Field(f21); Field(f22); Field(f23); Field(f24); Field(f25); Field(f26); Field(f27); Field(f28); Field(f29); Field(f30); Field(f31); Field(f32); Field(f33); Field(f34); Field(f35); Field(f36); Field(f37); Field(f38); Field(f39); Field(f40); Field(f41); Field(f42); Field(f43); Field(f44); Field(f45); Field(f46); Field(f47); Field(f48); Field(f49); Field(f50); Field(f51); Field(f52); Field(f53); Field(f54); Field(f55); Field(f56); Field(f57); Field(f58); Field(f59); Field(f60); Field(f61); Field(f62); Field(f63); Field(f64); Field(f65); Field(f66); Field(f67); Field(f68); Field(f69); Field(f70); Field(f71); Field(f72); Field(f73); Field(f74); Field(f75); Field(f76); Field(f77); Field(f78); Field(f79);
        }
        // Stands outside the chain, so it is written for each count, 0 included, and marks the end
        // of a member list. Lists of items end without it, which lets a struct of 1 and 2,
        // {1,2,;}, be told from a container of the same values, [1,2,].
        FOut << ";";
    }

    // Shared by all nested calls, so the text grows in the order of the walk. Format settings last
    // from one call to the next: a writer that switches to hex has to switch back, as Bytes does,
    // or the numbers after it change their form.
    std::ostringstream FOut;
};

} // namespace zx::statedump
