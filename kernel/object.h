#pragma once
// Object: a reference-counted holder of one value of any type, for passing a
// geometric value through an interface that does not know its type.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <typeinfo>

namespace VELK {

class Ref_counted_virtual {
public:
    Ref_counted_virtual() = default;
    Ref_counted_virtual(const Ref_counted_virtual&) = delete;
    Ref_counted_virtual& operator=(const Ref_counted_virtual&) = delete;

    virtual const std::type_info& type() const { return typeid(void); }
    virtual const void* object_ptr() const { return nullptr; }
    virtual ~Ref_counted_virtual() = default;

    int count = 1;
};

template <class T>
class Wrapper : public Ref_counted_virtual {
public:
    explicit Wrapper(const T& t) : value(t) {}

    const std::type_info& type() const override { return typeid(T); }
    const void* object_ptr() const override { return &value; }

    T get() const { return value; }

private:
    T value;
};

class Object {
public:
    // An Object holding nothing; every Object the program builds holds a value.
    Object() : ptr(new Ref_counted_virtual) {}
    explicit Object(Ref_counted_virtual* rep) : ptr(rep) {}
    Object(const Object& other) noexcept : ptr(other.ptr) { ++ptr->count; }
    Object& operator=(const Object& other) noexcept
    {
        ++other.ptr->count; // before the release: self-assignment stays harmless
        Ref_counted_virtual* old = ptr;
        ptr = other.ptr;
        release(old);
        return *this;
    }
    ~Object() { release(ptr); }

    const Ref_counted_virtual* rep() const noexcept { return ptr; }
    int use_count() const noexcept { return ptr->count; }

private:
    static void release(Ref_counted_virtual* r) noexcept
    {
        if (--r->count == 0)
            delete r;
    }

    Ref_counted_virtual* ptr;
};

template <class T>
Object make_object(const T& t)
{
    return Object(new Wrapper<T>(t));
}

// Takes the value out of o when it holds a T; otherwise leaves t alone.
template <class T>
bool assign(T& t, const Object& o)
{
    const Wrapper<T>* wrapper = nullptr;
    try {
        wrapper = dynamic_cast<const Wrapper<T>*>(o.rep());
    } catch (...) {
        std::cerr << "ERROR : YOUR COMPILER MUST SUPPORT RTTI" << std::endl;
        std::abort();
    }
    if (wrapper == nullptr)
        return false;
    t = wrapper->get();
    return true;
}

} // namespace VELK
